// DUR tags, the age rule, ingredient pairs (read both ways) and set combinations.
#include "lib/dur/dur.h"

#include <gtest/gtest.h>

#include "../calc/fixture.h"

using namespace tivra;
using namespace tivra::test;

namespace {
const char* kFile = R"({
  "_fetched": "2026-11-30",
  "ingr": {"A": {"ko": "가약", "en": "Aa"}, "B": {"ko": "나약", "en": "Bb"}, "C": {"ko": "다약", "en": "Cc"},
           "S1": {"ko": "모르핀", "en": "Morphine HCl"}, "S2": {"ko": "모르핀", "en": "Morphine Sulfate"},
           "E": {"ko": "", "en": "Only English"}, "D": {"ko": "라약", "en": "Dd"}},
  "txt": ["12세 미만의 소아", "18세 이하", "임부 금기 문장", "나이 말 없음", "노인 주의 문장", "6개월 미만", "8 주 미만 신생아"],
  "itext": {"p1": {"연령금기": [0, 0], "임부금기": [2]}, "p2": {"연령금기": [1, 0], "서방형 분할주의": [99]},
            "p3": {"노인주의": [4]}, "p4": {"연령금기": [3]}},
  "pair": {"A": [["B", "이유1"], ["S1", ""], ["E", ""]], "B": [["A", "이유2"]],
           "C": [["A", "한쪽만"]], "S1": [["S2", "같은 성분"]], "D": [["A", "이유1 / 이유3"]], "X": "bad"},
  "mask": {"p1": 3, "p2": 34, "p3": 4, "p4": 2, "p5": 16, "bad": "x"},
  "drug": {"d1": ["A"], "dm": ["S1", "S2"], "dc": ["C"]},
  "dict": {"e1": ["B"]}
})";
Dur dur() { return Dur(*readDurFile(kFile)); }
std::vector<std::string> names(const std::vector<DurTag>& t) {
  std::vector<std::string> out;
  for (auto& x : t) out.push_back(x.tag);
  return out;
}
}  // namespace

TEST(Dur, TagBitsAndOrder) {
  EXPECT_EQ(DUR_TAGS(), (std::vector<std::string>{"연령금기", "임부금기", "노인주의", "용량주의", "투여기간주의", "서방형 분할주의"}));
  EXPECT_EQ(TAG_BIT("연령금기"), 2);
  EXPECT_EQ(TAG_BIT("임부금기"), 1);
  EXPECT_EQ(TAG_BIT("병용금기"), 64);
  EXPECT_EQ(TAG_BIT("없는 태그"), 0);
}

TEST(Dur, AgeAppliesBoundaries) {
  struct { const char* text; double age; std::optional<bool> hot; } cases[] = {
      {"12세 미만의 소아", 143, true},  {"12세 미만의 소아", 144, false},
      {"18세 이하", 227.99, true},      {"18세 이하", 228, false},
      {"6개월 미만", 5.9, true},        {"6개월 미만", 6, false},
      {"8 주 미만 신생아", 1.8, true},  {"8 주 미만 신생아", 1.85, false},  // 8 ÷ 4.345 = 1.841
      {"65세 이상", 780, true},         {"65세 이상", 779, false},
      {"2세 초과", 24, false},          {"2세 초과", 24.5, true},
      {"1세 미만 또는 65세 이상", 800, true},  // one occurrence suffices
      {"나이 말 없음", 10, std::nullopt}, {"", 10, std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(ageApplies(c.text, c.age), c.hot) << c.text << " " << c.age;
}

TEST(Dur, TagsOfProducts) {
  Dur d = dur();
  auto t = d.tags({"p1", "p2"}, 143);
  ASSERT_EQ(names(t), (std::vector<std::string>{"연령금기", "임부금기", "서방형 분할주의"}));
  // texts distinct in product order, then index order; a bad index is dropped
  EXPECT_EQ(t[0].texts, (std::vector<std::string>{"12세 미만의 소아", "18세 이하"}));
  EXPECT_TRUE(t[0].hot);
  EXPECT_FALSE(t[1].hot);  // never hot: pregnancy
  EXPECT_TRUE(t[2].texts.empty());
  // "18세 이하" keeps the tag hot past 12 years up to 227.99 months
  EXPECT_TRUE(d.tags({"p2"}, 227.99)[0].hot);
  EXPECT_FALSE(d.tags({"p2"}, 228)[0].hot);
  // no age: nothing hot
  EXPECT_FALSE(d.tags({"p1"}, std::nullopt)[0].hot);
  // a text without an age phrase never makes the tag hot
  EXPECT_FALSE(d.tags({"p4"}, 1)[0].hot);
  // elderly caution from 780 months exactly
  EXPECT_FALSE(d.tags({"p3"}, 779.9)[0].hot);
  EXPECT_TRUE(d.tags({"p3"}, 780)[0].hot);
  // a tag without texts is still given
  EXPECT_EQ(names(d.tags({"p5"}, std::nullopt)), std::vector<std::string>{"투여기간주의"});
  EXPECT_EQ(d.maskOf("bad"), 0);
  EXPECT_EQ(d.maskOf("unknown"), 0);
  EXPECT_EQ(d.maskOf(""), 0);
}

TEST(Dur, DrugAndProductTags) {
  Dur d = dur();
  // one tagged product among many untagged ones is enough
  std::string prods = R"({"name": "x", "item_seq": "u0"})";
  for (int i = 1; i < 20; ++i) prods += R"(, {"name": "x", "item_seq": "u)" + std::to_string(i) + "\"}";
  Drug g = drugJson(R"({"id": "d1", "products": [)" + prods + R"(, {"name": "y", "item_seq": "p2"}]})");
  EXPECT_EQ(names(d.drugTags(g, std::nullopt)), std::vector<std::string>{"연령금기"});  // without 서방형 분할주의
  EXPECT_EQ(names(d.productTags(g.products.back(), std::nullopt)),
            (std::vector<std::string>{"연령금기", "서방형 분할주의"}));
  EXPECT_TRUE(d.productTags(productJson(R"({"name": "no code"})"), std::nullopt).empty());
}

TEST(Dur, PairsReadBothWaysAndMerged) {
  Dur d = dur();
  EXPECT_EQ(d.codesOf("drug", "d1"), std::vector<std::string>{"A"});
  EXPECT_EQ(d.codesOf("dict", "e1"), std::vector<std::string>{"B"});
  EXPECT_TRUE(d.codesOf("drug", "nope").empty());
  // A: B with both directions' reasons, C (stored under C only), E by its English name, D merged;
  // S1 (모르핀) is listed because A has no own 모르핀.
  auto p = d.pairs({"A"});
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].name, "Only English");  // Latin before Hangul
  EXPECT_EQ(p[1].name, "나약");
  EXPECT_EQ(p[1].why, "이유1 / 이유2");
  EXPECT_EQ(p[2].name, "다약");
  EXPECT_EQ(p[2].why, "한쪽만");
  EXPECT_EQ(p[3].name, "라약");
  EXPECT_EQ(p[3].why, "이유1 / 이유3");
  EXPECT_EQ(p[4].name, "모르핀");
  // the pair stored on the other drug is seen from this side too
  auto c = d.pairs({"C"});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, "A");
  EXPECT_EQ(c[0].why, "한쪽만");
  // two salts of one ingredient: neither against the other, nor an ingredient of an own name
  for (auto& x : d.pairs({"S1", "S2"})) EXPECT_NE(x.name, "모르핀");
  for (auto& x : d.pairs({"S1"})) EXPECT_NE(x.name, "모르핀");
  EXPECT_TRUE(d.pairs({"unknown"}).empty());
}

TEST(Dur, SetPairsInBothOrders) {
  Dur d = dur();
  using I = SetPairItem;
  // stored under C only: warned whichever drug comes first
  auto w1 = d.setPairs({I{"에이", {"A"}, {}}, I{"씨", {"C"}, {}}});
  ASSERT_EQ(w1.size(), 1u);
  EXPECT_EQ(w1[0].a, "에이");
  EXPECT_EQ(w1[0].b, "씨");
  EXPECT_EQ(w1[0].why, "한쪽만");
  auto w2 = d.setPairs({I{"씨", {"C"}, {}}, I{"에이", {"A"}, {}}});
  ASSERT_EQ(w2.size(), 1u);
  EXPECT_EQ(w2[0].a, "씨");
  // the same choose-one group never warns
  EXPECT_TRUE(d.setPairs({I{"에이", {"A"}, "g"}, I{"비", {"B"}, "g"}}).empty());
  EXPECT_EQ(d.setPairs({I{"에이", {"A"}, "g"}, I{"비", {"B"}, "h"}}).size(), 1u);
  // one warning per name pair; same name never
  EXPECT_EQ(d.setPairs({I{"에이", {"A"}, {}}, I{"비", {"B"}, {}}, I{"에이", {"A"}, {}}, I{"비", {"B"}, {}}}).size(), 1u);
  EXPECT_TRUE(d.setPairs({I{"에이", {"A"}, {}}, I{"에이", {"B"}, {}}}).empty());
}

TEST(Dur, PregnancyBanAndTolerantReading) {
  Dur d = dur();
  std::vector<Drug> drugs = {drugJson(R"({"id": "a", "products": [{"name": "x", "item_seq": "p3"}, {"name": "y", "item_seq": "p1"}]})"),
                             drugJson(R"({"id": "b", "products": [{"name": "x", "item_seq": "p3"}]})")};
  EXPECT_EQ(pregnancyBannedIds(&d, drugs), std::set<std::string>{"a"});
  EXPECT_TRUE(pregnancyBannedIds(nullptr, drugs).empty());
  EXPECT_FALSE(readDurFile("[1]"));
  EXPECT_FALSE(readDurFile("{bad"));
  auto empty = readDurFile(R"({"ingr": 5, "txt": {}, "pair": [], "mask": null})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(Dur(*empty).tags({"p1"}, 10).empty());
}

// Read in its two pieces, the file gives what it gives read at once; unreadable text gives none.
TEST(Dur, ReadInPiecesGivesTheWholeReading) {
  DurRead r(kFile);
  EXPECT_FALSE(r.step());  // the parse
  EXPECT_TRUE(r.step());   // the records
  EXPECT_TRUE(r.step());
  std::optional<DurFile> pieces = r.take(), whole = readDurFile(kFile);
  ASSERT_TRUE(pieces && whole);
  EXPECT_EQ(pieces->fetched, whole->fetched);
  EXPECT_EQ(pieces->txt, whole->txt);
  EXPECT_EQ(pieces->itext, whole->itext);
  EXPECT_EQ(pieces->pair, whole->pair);
  EXPECT_EQ(pieces->mask, whole->mask);
  EXPECT_EQ(pieces->drug, whole->drug);
  EXPECT_EQ(pieces->dict, whole->dict);
  EXPECT_EQ(pieces->ingr.size(), whole->ingr.size());
  for (const char* bad : {"[1]", "{bad", ""}) {
    DurRead b(bad);
    while (!b.step()) {
    }
    EXPECT_FALSE(b.take()) << bad;
  }
}

TEST(Dur, MergeReason) {
  std::string w;
  mergeReason(w, "");
  EXPECT_EQ(w, "");
  mergeReason(w, "a");
  mergeReason(w, "b");
  mergeReason(w, "a");
  mergeReason(w, "b");
  EXPECT_EQ(w, "a / b");
}
