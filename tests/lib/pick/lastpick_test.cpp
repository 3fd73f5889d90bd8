// The remembered last choice: strength keys, remembering, the 300-entry limit and reading storage.
#include "lib/pick/lastpick.h"

#include <gtest/gtest.h>

#include "../calc/fixture.h"
#include "lib/data/json.h"

using namespace tivra;
using namespace tivra::test;

// Checks how the product last chosen for a drug is kept. concKey turns a product's strength into a
// key, multiConc tells drugs with several strengths from those with one, and rememberPick returns
// a new list, or nothing when there is nothing to store. cleanLastPick builds such a list from
// stored JSON. A LastPick holds pairs of drug id and product code with the newest at the back, so
// going over 300 entries costs the front ones.
TEST(LastPick, ConcKeys) {
  EXPECT_EQ(concKey(productJson(R"({"name": "a", "mg_per_ml": 32, "unit_mg": 5})")), "ml:32");
  EXPECT_EQ(concKey(productJson(R"({"name": "a", "units_per_ml": 100})")), "u:100");
  EXPECT_EQ(concKey(productJson(R"({"name": "a", "mg_per_g": 2.5})")), "g:2.5");
  EXPECT_EQ(concKey(productJson(R"({"name": "a", "unit_mg": 0.125})")), "mg:0.125");
  EXPECT_EQ(concKey(productJson(R"({"name": "a"})")), std::nullopt);
}

TEST(LastPick, Remember) {
  Drug one = drugJson(R"({"id": "one", "products": [{"name": "a", "item_seq": "1", "unit_mg": 5}, {"name": "b", "item_seq": "2", "unit_mg": 5}]})");
  // Differs from the first drug only in the strength of product 2, 10 mg instead of 5 mg, which is
  // what makes a choice worth remembering.
  Drug two = drugJson(R"({"id": "two", "products": [{"name": "a", "item_seq": "1", "unit_mg": 5}, {"name": "b", "item_seq": "2", "unit_mg": 10}]})");
  EXPECT_FALSE(multiConc(one));
  EXPECT_TRUE(multiConc(two));
  LastPick map{{"two", "1"}, {"other", "9"}};
  EXPECT_FALSE(rememberPick(map, &one, "1"));  // one strength: nothing to remember
  EXPECT_FALSE(rememberPick(map, nullptr, "1"));
  EXPECT_FALSE(rememberPick(map, &two, ""));
  EXPECT_FALSE(rememberPick(map, &two, "7"));  // no product with that code
  EXPECT_FALSE(rememberPick(map, &two, "1"));  // already held
  auto next = rememberPick(map, &two, "2");
  ASSERT_TRUE(next);
  // The old entry for "two" is taken out and the new one goes to the back, so a drug appears once
  // and the order shows how recently it was chosen.
  EXPECT_EQ(*next, (LastPick{{"other", "9"}, {"two", "2"}}));
  EXPECT_EQ(map, (LastPick{{"two", "1"}, {"other", "9"}}));  // the old map is untouched
  EXPECT_TRUE(rememberPick(map, &two, "b"));  // a product name stands for a product without code

  LastPick full;
  // Fills the list exactly to the limit without an entry for "two". The next choice would make
  // 301, so d0 drops out and d1 becomes the front.
  for (int i = 0; i < 300; ++i) full.emplace_back("d" + std::to_string(i), "x");
  auto after = rememberPick(full, &two, "2");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->size(), 300u);
  EXPECT_EQ(after->front().first, "d1");
  EXPECT_EQ(after->back().first, "two");
}

TEST(LastPick, CleanStorage) {
  rapidjson::Document doc;
  // Two of the eight members survive: the value of ok_1 is trimmed and k-2 keeps its Hangul value.
  // A key with a space, with Hangul or without characters is dropped, and so is a blank, numeric
  // or 121-character value.
  ASSERT_TRUE(json::parse(R"({"ok_1": " 201900001 ", "bad key": "1", "blank": "  ", "num": 5, "long": ")" +
                              std::string(121, 'x') + R"(", "k-2": "이름", "한글": "1", "": "1"})",
                          doc));
  EXPECT_EQ(cleanLastPick(&doc), (LastPick{{"ok_1", "201900001"}, {"k-2", "이름"}}));
  rapidjson::Document list;
  ASSERT_TRUE(json::parse(R"(["a", "b"])", list));
  EXPECT_TRUE(cleanLastPick(&list).empty());
  EXPECT_TRUE(cleanLastPick(nullptr).empty());
  std::string many = "{";
  // Writes d0 to d304, five over the limit, with a comma before each member except the first. d0
  // to d4 are dropped, so d5 leads.
  for (int i = 0; i < 305; ++i) many += (i ? "," : "") + std::string("\"d") + std::to_string(i) + "\": \"x\"";
  rapidjson::Document big;
  ASSERT_TRUE(json::parse(many + "}", big));
  LastPick kept = cleanLastPick(&big);
  EXPECT_EQ(kept.size(), 300u);
  EXPECT_EQ(kept.front().first, "d5");
}
