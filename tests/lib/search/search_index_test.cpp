// The index on the sample set: names and fields of entries, token scores, adjustments, brand rows,
// old names, the supply rule, the dictionary pass, joining and suggestions.
#include <algorithm>

#include <gtest/gtest.h>

#include "lib/text/norm.h"
#include "lib/parse/query.h"
#include "lib/search/index.h"
#include "sample_search.h"

using namespace tivra;
using tivra::test::sampleData;
using tivra::test::sampleSearch;

namespace {
// Runs the query through the parser and the index alone, without the rule ordering of the
// pipeline. The dictionary is off by default, so its rows do not disturb score checks.
std::vector<Hit> find(const std::string& q, bool withDict = false) {
  return sampleSearch(withDict).index().search(parseQuery(q));
}
// An ingredient and its brand row share kind and id, so the product flag tells them apart. The
// result points into rows and is valid only as long as that vector; null means no such row.
const Hit* rowOf(const std::vector<Hit>& rows, const std::string& kind, const std::string& id, bool product = false) {
  for (auto& h : rows)
    if (h.kind == kind && h.id == id && h.productSeq.has_value() == product) return &h;
  return nullptr;
}
// The pointer must come from this same vector and must not be null, because the position is found
// by pointer subtraction.
size_t indexOf(const std::vector<Hit>& rows, const Hit* h) { return static_cast<size_t>(h - rows.data()); }
}  // namespace

TEST(SearchEntries, NamesFieldsAndConsonantForms) {
  const Drug* apap = nullptr;
  for (auto& d : sampleData().drugs)
    if (d.id == "acetaminophen") apap = &d;
  ASSERT_TRUE(apap);
  // In an entry, aliases, fld and cho run in parallel: position i in each describes the same name.
  // A change that drops a duplicate name has to keep them aligned.
  IndexEntry e = drugEntry(*apap);
  EXPECT_EQ(e.title, "아세트아미노펜");
  EXPECT_EQ(e.subtitle, "acetaminophen · 해열진통제");
  ASSERT_GE(e.aliases.size(), 3u);
  EXPECT_EQ(e.aliases[0], "아세트아미노펜");
  EXPECT_EQ(e.fld[0], 2) << "a name listed under two fields keeps the lower";
  EXPECT_EQ(e.aliases[1], "acetaminophen");
  EXPECT_EQ(e.fld[1], 3);
  EXPECT_EQ(std::count(e.aliases.begin(), e.aliases.end(), "아세트아미노펜"), 1);
  // The consonant form takes the first consonant of each syllable, so the seven syllables of
  // 아세트아미노펜 give seven letters.
  EXPECT_EQ(e.cho[0], "ㅇㅅㅌㅇㅁㄴㅍ");
  EXPECT_TRUE(std::none_of(e.cho.begin(), e.cho.end(), [](auto& c) { return c == "apap"; }))
      << "names without a consonant letter have no consonant form";

  Supply s{"x", "피부 접착제 (조직용)", "상처", {"더마본드"}, "", std::nullopt};
  IndexEntry se = supplyEntry(s);
  // A name with a bracketed part is indexed twice, once joined with the bracket text and once
  // without it, so either way of typing finds the supply. The shorter form keeps field 0.
  EXPECT_EQ(se.aliases[0], "피부접착제조직용");
  EXPECT_EQ(se.aliases[1], "피부접착제");
  EXPECT_EQ(se.fld[1], 0);
  EXPECT_EQ(se.subtitle, "상처 · 더마본드");

  // Both names end in a form word, 주사 and injection, and the aliases repeat the stems. A stem
  // takes the field of the name it came from, 2 or 3, while an unrelated alias gets 4.
  Drug d;
  d.id = "inj_x";
  d.name_ko = "엑스 주사";
  d.name_en = "xmab injection";
  d.aliases = {"엑스", "xmab", "기타"};
  IndexEntry de = drugEntry(d);
  // Returns the field of an alias, or -1 when it is not in the entry, so an absent name cannot
  // pass as field 0.
  auto field = [&](const std::string& a) {
    auto it = std::find(de.aliases.begin(), de.aliases.end(), a);
    return it == de.aliases.end() ? -1 : de.fld[it - de.aliases.begin()];
  };
  EXPECT_EQ(field("엑스"), 2) << "the stem of name_ko lowers an equal alias";
  EXPECT_EQ(field("xmab"), 3);
  EXPECT_EQ(field("기타"), 4);
  EXPECT_EQ(withoutFormWord("세토펜현탁액"), "세토펜");
  EXPECT_EQ(withoutFormWord("타이레놀정"), "타이레놀");
  // A name that is nothing but a form word stays whole, since cutting it would leave an empty
  // name.
  EXPECT_EQ(withoutFormWord("정"), "정");
}

TEST(SearchIndex, ConsonantsShortTokensAndOppositePrefix) {
  // These are the first consonants of 아나필락시스.
  auto rows = find("ㅇㄴㅍㄹㅅㅅ");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].id, "c_anaphylaxis");
  EXPECT_FALSE(rows[0].field) << "consonant matches set no field";

  EXPECT_FALSE(rowOf(find("ns"), "drug", "ibuprofen")) << "a two-letter token never matches inside \"nsaid\"";
  EXPECT_TRUE(rowOf(find("nsaid"), "drug", "ibuprofen"));

  // The query and the high-potassium card share 칼륨 but begin with opposite words, 저 and 고. The
  // deduction is large enough to remove the card altogether instead of just lowering it.
  rows = find("저칼륨");
  EXPECT_FALSE(rowOf(rows, "card", "hyperkalemia")) << "the high-potassium card matched only through 칼륨 and loses 12";
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].id, "inj_potassium_chloride");
  EXPECT_TRUE(rowOf(find("고칼륨혈증"), "card", "hyperkalemia"));
}

// The products of one brand are gathered into a single row with the brand as title, and its
// products become forms of that row.
TEST(SearchIndex, BrandStemGivesOneBrandRowAboveTheIngredient) {
  auto rows = find("타이레놀");
  ASSERT_FALSE(rows.empty());
  const Hit& b = rows[0];
  EXPECT_EQ(b.id, "acetaminophen");
  ASSERT_TRUE(b.productSeq);
  EXPECT_EQ(b.title, "타이레놀");
  EXPECT_TRUE(b.exact);
  EXPECT_EQ(b.field, 1);
  ASSERT_EQ(b.forms.size(), 2u);
  EXPECT_EQ(b.forms[0].label, "정500mg") << "plain solids before sustained release for an adult-like query";
  EXPECT_EQ(b.forms[1].label, "8시간er");
  const Hit* ingredient = rowOf(rows, "drug", "acetaminophen");
  ASSERT_TRUE(ingredient);
  EXPECT_GT(b.score, ingredient->score);
  EXPECT_EQ(ingredient->score, 15) << "exact 10 + all matched 5; no +3 while a brand row represents it";

  // A child's age must not drop forms from the brand row. Their order is not checked here, as the
  // plain-solid-first rule is stated for adult-like queries.
  auto child = find("3세 타이레놀");
  ASSERT_FALSE(child.empty());
  ASSERT_TRUE(child[0].productSeq);
  EXPECT_EQ(child[0].forms.size(), 2u);
}

// A strength says nothing about which ingredient is meant, so rows without a product are not
// expected.
TEST(SearchIndex, StrengthOnlyQueryScoresProductsOnly) {
  auto rows = find("500mg");
  ASSERT_FALSE(rows.empty());
  for (auto& h : rows) EXPECT_TRUE(h.productSeq) << h.title;
}

// Bonuses are compared with the plain query's score for the same drug, so the test does not depend
// on the base score.
TEST(SearchIndex, DrugAdjustments) {
  auto plain = find("세프트리악손");
  auto iv = find("세프트리악손 iv");
  const Hit* a = rowOf(plain, "drug", "inj_ceftriaxone");
  const Hit* b = rowOf(iv, "drug", "inj_ceftriaxone");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->score, a->score + 3) << "an injection word adds 3 to an injectable drug";
  auto weight = find("세프트리악손 20kg");
  const Hit* c = rowOf(weight, "drug", "inj_ceftriaxone");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->score, a->score + 1) << "a weight adds 1 to drugs";
}

TEST(SearchIndex, ChildOnlySetYieldsWithoutAGroup) {
  auto rows = find("통증");
  const Hit* child = rowOf(rows, "set", "pc_aom_child");
  const Hit* adult = rowOf(rows, "set", "set_fever_adult");
  ASSERT_TRUE(child && adult);
  // Equal scores are a precondition of the order check below: with different scores the pop flag
  // would not be what decides.
  ASSERT_EQ(child->score, adult->score);
  EXPECT_TRUE(child->pop);
  EXPECT_LT(indexOf(rows, adult), indexOf(rows, child));
  // Naming the group turns the case around: the child set loses its pop mark, and the adult set
  // gets an age note and falls behind.
  auto withGroup = find("소아 통증");
  const Hit* c2 = rowOf(withGroup, "set", "pc_aom_child");
  ASSERT_TRUE(c2);
  EXPECT_FALSE(c2->pop);
  EXPECT_FALSE(c2->ageNote);
  const Hit* a2 = rowOf(withGroup, "set", "set_fever_adult");
  ASSERT_TRUE(a2);
  EXPECT_EQ(a2->ageNote, "성인 기준");
  EXPECT_LT(indexOf(withGroup, c2), indexOf(withGroup, a2)) << "tagged rows go behind untagged ones";
}

TEST(SearchIndex, SupplyAliasTypedWhole) {
  auto rows = find("더마본드");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].kind, "supply");
  EXPECT_EQ(rows[0].id, "skin_adhesive");
  // The tokens are replaced after parsing, so they point to cardiac arrest while the raw text
  // still names the supply. The score of 9999 comes from the whole-text rule and not from matching
  // tokens.
  ParsedQuery pq = parseQuery("더마본드");
  pq.tokens = {"심정지"};  // the whole text still names the supply
  rows = sampleSearch(false).index().search(pq);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].id, "skin_adhesive");
  EXPECT_EQ(rows[0].score, 9999);
}

// Neighboring tokens are joined when together they form a known name; a lab name and its value
// stay apart.
TEST(SearchIndex, JoinSpaced) {
  const SearchIndex& ix = sampleSearch(false).index();
  EXPECT_EQ(ix.joinSpaced({"세프", "트리악손"}), (std::vector<std::string>{"세프트리악손"}));
  EXPECT_EQ(ix.joinSpaced({"k", "6.4"}), (std::vector<std::string>{"k", "6.4"}));
  // Joining works on pairs in one pass. 세프 and 트리 do not join, 트리 and 악손 do, and the joined token
  // is not tried again with 세프, although the first case shows that this pair would join.
  EXPECT_EQ(ix.joinSpaced({"세프", "트리", "악손"}), (std::vector<std::string>{"세프", "트리악손"}));
  // A token of bare consonants is not joined with a neighbor.
  EXPECT_EQ(ix.joinSpaced({"ㅅㅍ", "트리악손"}), (std::vector<std::string>{"ㅅㅍ", "트리악손"}));
  EXPECT_EQ(ix.joinSpaced({}), std::vector<std::string>{});
}

TEST(SearchIndex, OldNamesAndDictionary) {
  SearchSetup& full = sampleSearch(true);
  EXPECT_TRUE(full.index().hasDict());
  EXPECT_GE(full.index().oldNameCount(), 2u);
  // The old product name leads to the current ingredient: the row has that drug's kind and id, and
  // the subtitle explains the change and the month of cancellation.
  auto rows = full.index().search(parseQuery("타이레놀이알"));
  const Hit* old = nullptr;
  for (auto& h : rows)
    if (h.old) old = &h;
  ASSERT_TRUE(old);
  EXPECT_EQ(old->kind, "drug");
  EXPECT_EQ(old->id, "acetaminophen");
  EXPECT_EQ(old->subtitle, "지금: 아세트아미노펜 (acetaminophen) · 옛 상품명 · 판매 중단 (취소 2018-06)");
  auto van = full.index().search(parseQuery("반코린"));
  ASSERT_FALSE(van.empty());
  ASSERT_TRUE(van[0].old);
  EXPECT_EQ(van[0].kind, "dict");
  EXPECT_EQ(van[0].subtitle.find("취소"), std::string::npos) << "a 9999 date is no cancellation";

  // Without an exact main row, lifted dictionary product rows come first.
  auto dictFirst = full.index().search(parseQuery("반코마이신"));
  ASSERT_FALSE(dictFirst.empty());
  EXPECT_EQ(dictFirst[0].kind, "dict");
  // With an exact main row first, dictionary rows follow and lose their lift.
  auto mainFirst = full.index().search(parseQuery("타이레놀"));
  ASSERT_FALSE(mainFirst.empty());
  EXPECT_EQ(mainFirst[0].kind, "drug");
  // The lift flag must be cleared on the rows, not merely ignored, or a later ordering step could
  // move dictionary rows above the exact match.
  for (auto& h : mainFirst) EXPECT_FALSE(h.lift);
}

TEST(SearchIndex, SuggestionsForTheNoResultScreen) {
  // The query is longer than the stored name, so the suggestion has to work from the part they
  // share. Unrelated Latin text gives no suggestion.
  auto s = sampleSearch(false).index().suggest(parseQuery("아나필락시스반응"));
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s[0].id, "c_anaphylaxis");
  EXPECT_EQ(s[0].title, "아나필락시스") << "card titles lose their number";
  EXPECT_TRUE(sampleSearch(false).index().suggest(parseQuery("abc")).empty());
}

TEST(SearchIndex, NoTokensNoRows) { EXPECT_TRUE(find("").empty()); }

// The score bonuses that only some queries earn: +12 for a drug with a default infusion when the
// query asks for an infusion, +5 for a ward card when the query names the ward.
TEST(SearchIndex, InfusionIntentAndWardCardBonuses) {
  const Hit* plain = nullptr;
  const Hit* drip = nullptr;
  auto a = find("노르에피네프린"), b = find("노르에피네프린 드립");
  plain = rowOf(a, "drug", "inj_norepinephrine");
  drip = rowOf(b, "drug", "inj_norepinephrine");
  ASSERT_TRUE(plain && drip);
  EXPECT_EQ(drip->score, plain->score + 12);

  // A small data set of its own: the three cards share the alias 발열, so their scores are equal
  // until the ward bonus applies.
  auto data = readAppData({
      {"drugs", R"({"drugs": []})"},
      {"sets", R"({"sets": []})"},
      {"cards", R"({"cards": [{"id": "c_fever", "number": "4", "title": "발열", "aliases": ["발열"]},
                             {"id": "ward_fever", "number": "30", "title": "당직 발열", "aliases": ["발열"]},
                             {"id": "inpatient_fever", "number": "31", "title": "야간 발열", "aliases": ["발열"]}]})"},
      {"sources", R"([])"},
  });
  ASSERT_TRUE(data.ok()) << data.error;
  SearchIndex ix(*data.data);
  // Returns -1 for a card that is not found. The check that the base is above 0 then makes sure
  // the comparisons below are not between two absent rows.
  auto scoreOf = [&](const std::string& q, const char* id) {
    for (const Hit& h : ix.search(parseQuery(q)))
      if (h.id == id) return h.score;
    return -1.0;
  };
  double base = scoreOf("발열", "c_fever");
  ASSERT_GT(base, 0);
  // Without a ward word in the query, a ward card gets no advantage.
  EXPECT_EQ(scoreOf("발열", "ward_fever"), base);
  // Either word lifts both cards: 병동 also raises inpatient_fever and 입원 also raises ward_fever.
  // The comparison is with c_fever in the same query, because the extra token may change the base
  // score.
  for (const char* q : {"병동 발열", "입원 발열"}) {
    EXPECT_EQ(scoreOf(q, "ward_fever"), scoreOf(q, "c_fever") + 5) << q;
    EXPECT_EQ(scoreOf(q, "inpatient_fever"), scoreOf(q, "c_fever") + 5) << q;
  }
}
