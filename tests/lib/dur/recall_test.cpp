// Recall records, their demotion and the date text.
#include "lib/dur/recall.h"

#include <gtest/gtest.h>

#include "../calc/fixture.h"

using namespace tivra;
using namespace tivra::test;

// Parses recall records keyed by product code, looks them up by that code and lets them reorder a
// drug's products; the date text is checked on its own at the end.
TEST(Recall, ReadDemoteAndDate) {
  auto f = readRecallFile(R"({"_fetched": "2026-11-30", "item": {
      "s2": [["20240101", "세 번째", "N"], ["20230101", "두 번째", "Y"], ["20220101", "첫째", "N"], [1, 2], "x"],
      "s4": [["", "날짜 없음 사유", ""]], "bad": 3}})");
  ASSERT_TRUE(f);
  // Of five entries, [1, 2] and "x" are skipped; the rest keep file order, so index 1 is the "Y"
  // record.
  EXPECT_EQ(recallOf(&*f, "s2").size(), 3u);
  EXPECT_TRUE(recallOf(&*f, "s2")[1].forced);
  EXPECT_FALSE(recallOf(&*f, "s2")[0].forced);
  EXPECT_TRUE(recallOf(&*f, "s1").empty());
  EXPECT_TRUE(recallOf(nullptr, "s2").empty());
  EXPECT_TRUE(recallOf(&*f, "").empty());

  std::vector<Drug> drugs = {drugJson(R"({"id": "d", "products": [{"name": "1", "item_seq": "s1"},
      {"name": "2", "item_seq": "s2"}, {"name": "3", "item_seq": "s3"}, {"name": "4", "item_seq": "s4"},
      {"name": "5", "item_seq": "s5"}]})")};
  applyRecall(drugs, &*f);
  std::string order;
  for (auto& p : drugs[0].products) order += p.name;
  // Codes s2 and s4 have records, so 12345 becomes 13524; s4 counts although its record has no
  // date.
  EXPECT_EQ(order, "13524");  // recalled moved last, never removed, order kept
  applyRecall(drugs, nullptr);
  order.clear();
  for (auto& p : drugs[0].products) order += p.name;
  // Without a file the current order stays; the order before the first call is not restored.
  EXPECT_EQ(order, "13524");

  EXPECT_EQ(recallDate("20240131"), "2024-01-31");
  EXPECT_EQ(recallDate("2024.01"), "2024.01");
  EXPECT_EQ(recallDate(""), "날짜 없음");
  EXPECT_FALSE(readRecallFile("nope"));
}
