// The local answer: which evidence lines share the most words with a question.
#include "quote.h"

#include <gtest/gtest.h>

using namespace tivra::backend;

namespace {
rapidjson::Document context(const std::string& json) {
  rapidjson::Document d;
  d.Parse(json.c_str());
  return d;
}
}  // namespace

TEST(BackendQuote, Words) {
  auto w = words("Epinephrine 0.01mg/kg, 허벅지(근주)!");
  ASSERT_EQ(w.size(), 6u);
  EXPECT_EQ(w[0], U"epinephrine");
  EXPECT_EQ(w[3], U"kg");
  EXPECT_EQ(w[5], U"근주");
}

TEST(BackendQuote, BestLines) {
  auto ctx = context(R"({"cards":[{"id":"card:a","text":"[L1] 처방: 에피네프린 근주\n[L2] 경고: 베타차단제\nno tag line"},
                                   {"id":"drug:b","text":"[L3] 처방: 글루카곤 정주\n[L1] 다시 쓰인 번호"},
                                   {"id":"set:c","text":7}]})");
  auto lines = evidenceLines(ctx);
  ASSERT_EQ(lines.size(), 3u);  // untagged lines and a repeated number are left out
  EXPECT_EQ(lines[2].item, "drug:b");
  // Particles on either side still meet: "에피네프린은" / "근주".
  auto best = bestLines("에피네프린은 근주로 주나요?", lines);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].number, 1);
  EXPECT_EQ(best[0].text, "처방: 에피네프린 근주");
  // Ties are all quoted, in line order.
  auto tie = bestLines("처방", lines);
  ASSERT_EQ(tie.size(), 2u);
  EXPECT_EQ(tie[0].number, 1);
  EXPECT_EQ(tie[1].number, 3);
  EXPECT_TRUE(bestLines("소아 해열제", lines).empty());
  EXPECT_TRUE(bestLines("a 가", lines).empty());  // one-letter words carry nothing
  EXPECT_TRUE(evidenceLines(context("[]")).empty());
}
