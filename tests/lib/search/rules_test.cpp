// The safety table: rule-word semantics on a small table of our own, the judgment lines, and every
// rule of the shipped sample table shown firing and not firing.
#include <gtest/gtest.h>

#include "lib/rules/rules.h"
#include "sample_search.h"

using namespace tivra;
using tivra::test::sampleSearch;

namespace {

// The title matters for judgment lines, which quote it; other tests leave it empty.
Hit row(const char* kind, const char* id, double score, const char* title = "") {
  Hit h;
  h.kind = kind;
  h.id = id;
  h.score = score;
  h.title = title;
  return h;
}

// Looks keys up in the sample search without the dictionary, so owners in the small table below
// lead to real sample screens, while card:nowhere finds nothing.
ResolveFn sampleResolve() {
  return [](const std::string& key) { return sampleSearch(false).pipeline().resolve(key); };
}

// Some rows are incomplete. The route with an empty group, the zero rule without "when" and the
// raise rule with an empty "when" are dropped on reading, which leaves 6 of 7 routes, 1 of 2 zero
// rules and 1 of 2 raise rules. The weak rule with neither list is kept but has no effect. A route
// whose owner does not exist is also kept, because owners are looked up only when rows are
// ordered.
const char* kTable = R"J({
  "routes": [
    {"all": [["벌"], ["쏘임"]], "owner": "card:c_anaphylaxis"},
    {"all": [["쇼크"]], "owner": "card:c_septic_shock"},
    {"all": [["쇼크"]], "owner": "card:c_anaphylaxis"},
    {"all": [["쇼크"], ["패혈"]], "owner": "card:c_septic_shock"},
    {"all": [["판단"]], "owner": "NEED:열 판정", "after": "card:poisoning"},
    {"all": [[]], "owner": "card:c_arrest"},
    {"all": [["없는화면"]], "owner": "card:nowhere"}
  ],
  "weak": [
    {"target": "card:c_seizure", "unless": ["눈꺼풀"], "requires": ["전신"]},
    {"target": "card:c_arrest"},
    {"target": "terms:위경련", "unless": ["가슴"]}
  ],
  "zero": [
    {"when": [["임신"]], "none": ["비임신"], "drugs": ["ibuprofen"], "lines": [{"screen": "set:a", "contains": "이부"}, {"contains": "모든 화면"}]},
    {"drugs": ["x"]}
  ],
  "raise": [
    {"screen": "card:c_hypoglycemia", "field": "alternatives", "contains": "글루카곤", "when": [["정맥로 없"]]},
    {"screen": "card:c_hypoglycemia", "field": "primary", "contains": "50%", "when": []}
  ],
  "no_fuzzy": ["몇 도", "ADHD", "케톤"],
  "tox": []
})J";

}  // namespace

// A word of the form n(높음) is judged by the value parsed from the query, not by its text: 41
// degrees holds without the word 체온 being typed, while the literal text 체온 높음 has no number and
// fails.
TEST(RuleWords, DirectionWordsUseTheParsedLabs) {
  QueryRules rules(std::string(R"J({"routes": [{"all": [["체온 n(높음)"]], "owner": "card:x"}]})J"));
  ASSERT_EQ(rules.routes().size(), 1u);
  // This refers into the rules object, so it is valid only while rules lives.
  const Word& w = rules.routes()[0].all[0][0];
  EXPECT_TRUE(rules.holds(w, "심부 41도"));
  EXPECT_FALSE(rules.holds(w, "심부 39도")) << "high means above 40";
  EXPECT_FALSE(rules.holds(w, "체온 높음"));
}

// The lit member is text that must occur before a full match is worth trying. It may be too weak
// but never too strong: a wrong value would silently stop a safety rule from firing, so an empty
// one is the fallback.
TEST(RuleWords, RequiredTextOnlyTurnsDownWordsThatCannotMatch) {
  // A gap in a rule word may match no space or several, so the required text cannot run across it;
  // from 벌 쏘임 just 쏘임 is kept.
  EXPECT_EQ(ruleWord("벌 쏘임").lit, "쏘임");
  EXPECT_EQ(ruleWord("n회 이상").lit, "이상");
  EXPECT_EQ(ruleWord("TCA").lit, "tca");
  // The number may be found through the parsed labs, so no part of this word can be demanded as
  // text.
  EXPECT_EQ(ruleWord("Ca n(높음)").lit, "");
  EXPECT_EQ(ruleWord("Ünter").lit, "") << "no required text for words with case-folding letters";
  QueryRules rules;
  struct Case {
    const char *word, *raw;
    bool holds;
  };
  // Each case passes through both ruleWord and holds, so required text that is too strict would
  // show up as a failed match. A gap may be closed or widened in the query, n needs a digit, and a
  // word does not match inside a longer one: 피 토 is not found in 리피토, nor ns in nsaid. Full-width
  // letters are not folded to plain ones here.
  std::vector<Case> cases = {
      {"TCA", "TCA  과량", true},      {"벌 쏘임", "벌쏘임", true},   {"벌 쏘임", "벌   쏘임", true},
      {"n회 이상", "3회 이상", true},  {"n회 이상", "회 이상", false}, {"벌 쏘임", "쏘임", false},
      {"피 토", "리피토", false},      {"ns", "NS 1L", true},          {"ns", "nsaid", false},
      {"ns", "ＮＳ", false},
  };
  for (auto& c : cases) EXPECT_EQ(rules.holds(ruleWord(c.word), c.raw), c.holds) << c.word << " / " << c.raw;
}

TEST(SafetyTable, RoutesPutTheirOwnerFirst) {
  QueryRules rules{std::string(kTable)};
  EXPECT_EQ(rules.routes().size(), 6u) << "a route without groups is dropped";
  auto resolve = sampleResolve();
  // The seizure card leads by 20 to 5, so the route has to lift the other card over a higher
  // score.
  std::vector<Hit> hits = {row("card", "c_seizure", 20), row("card", "c_anaphylaxis", 5)};

  auto out = rules.order("벌 쏘임", hits, resolve);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].id, "c_anaphylaxis");
  EXPECT_TRUE(out[0].pin);
  // The owner gets the best score plus one, 20 + 1 = 21, so its score agrees with its place. The
  // size check below shows that the existing row was moved, not added a second time.
  EXPECT_EQ(out[0].score, 21);
  EXPECT_EQ(out.size(), 2u);

  // Three routes match: the one with two groups and both single-group 쇼크 rows. Of those two, the
  // one later in the table comes first, so a later row can overrule an earlier one.
  auto routes = rules.matchRoutes("패혈 쇼크");
  ASSERT_EQ(routes.size(), 3u);
  EXPECT_EQ(routes[0]->all.size(), 2u) << "most groups first";
  EXPECT_EQ(routes[1]->owner, "card:c_anaphylaxis") << "then the later row";
  // Without 패혈 the two-group route fails, and the later of the single-group rows decides.
  out = rules.order("쇼크", hits, resolve);
  EXPECT_EQ(out[0].id, "c_anaphylaxis");

  out = rules.order("없는화면", hits, resolve);
  EXPECT_EQ(out[0].id, "c_seizure") << "an owner that cannot be found is skipped";

  std::vector<Hit> tool = {row("tool", "peds", 2000), row("card", "c_seizure", 20)};
  EXPECT_EQ(rules.order("벌 쏘임", tool, resolve)[0].id, "peds") << "a tool the user asked for stays first";
  // A blank query fires no route, so the rows keep their order.
  EXPECT_EQ(rules.order("   ", hits, resolve)[0].id, "c_seizure");
}

// An owner beginning with NEED: names a judgment still to be made, not a screen. The route then
// puts an explanatory tool row first, followed by the "after" screen and the former leader.
TEST(SafetyTable, NeedRouteMakesAJudgmentLine) {
  QueryRules rules{std::string(kTable)};
  std::vector<Hit> hits = {row("set", "pc_croup", 12, "소아 크룹"), row("card", "poisoning", 4, "20. 중독 · 과량 복용")};
  auto out = rules.order("판단", hits, sampleResolve());
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].kind, "tool");
  EXPECT_TRUE(out[0].pin);
  EXPECT_EQ(out[0].score, 14);
  // The trailing 판정 is cut from the owner's name. The withheld part comes from the title of the
  // first hit plus the word for its kind, 세트.
  EXPECT_EQ(out[0].title, "열 — 소아 크룹 세트는 첫 줄에 두지 않음");
  EXPECT_EQ(out[0].subtitle, "숫자 없음 · 참고: 20. 중독 · 과량 복용");
  EXPECT_EQ(out[1].id, "poisoning");
  EXPECT_EQ(out[1].score, 13);
  EXPECT_EQ(out[2].id, "pc_croup");
  // The id carries both the name and the "after" key, so the line can be rebuilt from the id
  // alone.
  auto back = parseNeedId(out[0].id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, out[0].title);
  EXPECT_EQ(back->after, "card:poisoning");

  // Inside the name, ~ and : become hyphens, which keeps ~ free as the separator. An empty last
  // part reads back as no "after" key.
  EXPECT_EQ(needId("a~b:c", std::nullopt), "need~a-b-c~");
  EXPECT_EQ(parseNeedId("need~a-b-c~")->after, std::nullopt);
  EXPECT_FALSE(parseNeedId("needx"));
  EXPECT_FALSE(parseNeedId("tool~a~b"));
  EXPECT_EQ(needLine("혈압 120 판정 ", "강압제"), "혈압 120 — 강압제는 첫 줄에 두지 않음");
  EXPECT_EQ(needLine("혈압 120", "고혈압 세트"), "혈압 120 — 고혈압 세트는 첫 줄에 두지 않음");
  EXPECT_EQ(needLine("x", "심정지 카드"), "x — 심정지 카드는 첫 줄에 두지 않음");
  // The Korean particle depends on the last syllable: 약 ends in a consonant and takes 은, 세트 ends
  // in a vowel and takes 는. For Latin letters the sound is not known, so both forms are written.
  EXPECT_EQ(josaEunNeun("약"), "은");
  EXPECT_EQ(josaEunNeun("세트"), "는");
  EXPECT_EQ(josaEunNeun("NSAID"), "은(는)");
  // Tool rows are passed over, and the card's number and bracketed part are cut. For a set the
  // part after the dash goes; when just a dictionary row is present, a general label is used.
  EXPECT_EQ(withheldOf({row("tool", "a", 1), row("card", "c", 1, "3a. 아나필락시스 (성인)")}), "아나필락시스 카드");
  EXPECT_EQ(withheldOf({row("set", "s", 1, "감기 세트 — 성인")}), "감기 세트");
  EXPECT_EQ(withheldOf({row("dict", "d", 1, "x")}), "약 · 용량");
}

// Tests pin directly, without any route. The owner is not among the hits, so it has to be resolved
// and inserted, which takes the list from 3 rows to 4.
TEST(SafetyTable, PinKeepsToolsAndPlacesTheOwner) {
  QueryRules rules;
  std::vector<Hit> hits = {row("tool", "pills", 2000), row("card", "c_seizure", 7), row("drug", "acetaminophen", 9)};
  auto out = rules.pin("card:poisoning", std::nullopt, hits, sampleResolve());
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].id, "pills");
  EXPECT_EQ(out[1].id, "poisoning");
  // The tool's 2000 is left out of the sum, and so is the position of the rows: the best other
  // score is the drug's 9, not the card's 7, which gives 9 + 1 = 10.
  EXPECT_EQ(out[1].score, 10);
  EXPECT_TRUE(out[1].pin);
  out = rules.pin("card:nowhere", std::nullopt, hits, sampleResolve());
  EXPECT_EQ(out.size(), 3u);
  // The last argument supplies the withheld text in place of one taken from the hits. The judgment
  // line gets 9 + 2 = 11, even with no "after" screen to place at 10.
  out = rules.pin("NEED:Na 140", std::nullopt, hits, sampleResolve(), std::string("수액"));
  EXPECT_EQ(out[1].title, "Na 140 — 수액은 첫 줄에 두지 않음");
  EXPECT_EQ(out[1].score, 11);
}

// Read "unless" with care: its words trigger the demotion when they occur in the query, and a
// "requires" word cancels it.
TEST(SafetyTable, WeakRulesDemoteTheTop) {
  QueryRules rules{std::string(kTable)};
  EXPECT_EQ(rules.weak().size(), 3u);
  std::vector<Hit> hits = {row("card", "c_seizure", 20), row("dict", "d", 10), row("drug", "inj_midazolam", 9)};
  // 눈꺼풀 makes the seizure card weak and 전신 is absent. The dictionary row in second place is passed
  // over, so the drug rises from third to first.
  auto out = rules.order("눈꺼풀 경련", hits, sampleResolve());
  EXPECT_EQ(out[0].id, "inj_midazolam") << "the next row that is not a dictionary row comes up";
  EXPECT_EQ(out.size(), 3u) << "demoted rows stay";
  out = rules.order("눈꺼풀 경련 전신", hits, sampleResolve());
  EXPECT_EQ(out[0].id, "c_seizure") << "a requires word keeps it";
  std::vector<Hit> arrest = {row("card", "c_arrest", 20), row("drug", "x", 1)};
  EXPECT_EQ(rules.order("심정지", arrest, sampleResolve())[0].id, "c_arrest") << "a rule with neither list is ignored";
  // For a colloquial term the rule is asked with the term and the whole query: 가슴 in the query
  // makes 위경련 weak, the term by itself does not.
  EXPECT_TRUE(rules.weakTerm("위경련", "위경련 가슴"));
  EXPECT_FALSE(rules.weakTerm("위경련", "위경련"));
}

TEST(SafetyTable, KeptTokensZeroAndRaise) {
  QueryRules rules{std::string(kTable)};
  // The second argument is the text the token was cut from. The kept phrase 몇 도 overlaps the token
  // 도부터 there, so the token alone would not be recognized as kept.
  EXPECT_TRUE(rules.keepToken("도부터", std::string_view("몇 도부터")));
  EXPECT_FALSE(rules.keepToken("도부터", std::string_view("도부터")));
  EXPECT_TRUE(rules.keepToken("adhd"));
  EXPECT_TRUE(rules.keepToken("케톤산증")) << "begins with a kept word";
  // The match goes one way: a token may be longer than a kept word, but a mere beginning of one is
  // not kept.
  EXPECT_FALSE(rules.keepToken("케"));

  // Excluded drugs do not depend on the screen, but lines do. A line with a screen applies there
  // alone, and a line without one applies anywhere, so set:a gets both lines and set:b just the
  // second.
  Exclusion z = rules.zeroFor("임신 20주 발열", "set:a");
  EXPECT_EQ(z.drugs, (std::set<std::string>{"ibuprofen"}));
  EXPECT_EQ(z.lines, (std::vector<std::string>{"이부", "모든 화면"}));
  EXPECT_EQ(rules.zeroFor("임신 20주", "set:b").lines, (std::vector<std::string>{"모든 화면"}));
  // A "none" word stops the rule although its "when" word also occurs in the query.
  EXPECT_TRUE(rules.zeroFor("비임신 임신", "set:a").drugs.empty());
  EXPECT_EQ(rules.zero().size(), 1u) << "a zero rule without when groups is dropped";

  auto r = rules.raiseFor("정맥로 없음 저혈당", "card:c_hypoglycemia");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->field, "alternatives");
  EXPECT_EQ(r->contains, "글루카곤");
  EXPECT_FALSE(rules.raiseFor("정맥로 없음", "card:c_arrest"));
  EXPECT_EQ(rules.raise().size(), 1u);
}

// The three inputs are no text, broken JSON, and valid JSON with an array where an object is
// expected. Each gives rules that change nothing, so search still works without the safety table.
TEST(SafetyTable, MissingOrMalformedFileGivesEmptyRules) {
  for (std::optional<std::string> text : {std::optional<std::string>(), std::optional<std::string>("[1,"),
                                          std::optional<std::string>("[]")}) {
    QueryRules rules(text);
    EXPECT_TRUE(rules.routes().empty());
    std::vector<Hit> hits = {row("card", "c_seizure", 1)};
    EXPECT_EQ(rules.order("경련", hits, sampleResolve())[0].id, "c_seizure");
    EXPECT_TRUE(rules.zeroFor("임신", "set:a").drugs.empty());
  }
  // The unclosed bracket must be reported through errors() and must not throw out of the
  // constructor.
  QueryRules bad(std::string(R"J({"tox": [{"key": "x", "owner": "card:poisoning", "classRe": "("}]})J"));
  EXPECT_FALSE(bad.errors().empty()) << "a stored pattern that does not compile is a data error";
}

// Every rule of the shipped sample table, with a query it fires for and one it does not.
TEST(SampleSafetyTable, EveryRuleFiresAndHoldsBack) {
  const QueryRules& rules = sampleSearch(false).rules();
  ASSERT_TRUE(rules.errors().empty());
  struct RouteCase {
    size_t row;
    const char *fires, *not_;
  };
  // The first member is the route's position in the sample table, so reordering that table means
  // changing the numbers here. The size check below makes a newly added route fail until it has a
  // case.
  std::vector<RouteCase> routes = {{0, "벌에 쏘였어요", "벌꿀"},
                                   {1, "경련 5분", "눈꺼풀 경련"},
                                   {2, "저혈당 경련", "경련"},
                                   {3, "혈압약 중단해도 되나", "혈압약 처방"},
                                   {4, "심부 41도 근육 경직", "심부 39도 근육 경직"}};
  ASSERT_EQ(rules.routes().size(), routes.size());
  for (auto& c : routes) {
    // matchRoutes returns pointers into routes(), so comparing addresses identifies the very row.
    // Other routes may fire for the same query without failing the case.
    const RouteRule* want = &rules.routes()[c.row];
    auto fired = rules.matchRoutes(c.fires);
    EXPECT_TRUE(std::find(fired.begin(), fired.end(), want) != fired.end()) << c.fires;
    auto held = rules.matchRoutes(c.not_);
    EXPECT_TRUE(std::find(held.begin(), held.end(), want) == held.end()) << c.not_;
  }
  ASSERT_EQ(rules.weak().size(), 3u);
  std::vector<Hit> seizure = {row("card", "c_seizure", 10), row("drug", "inj_midazolam", 9)};
  EXPECT_EQ(rules.order("눈꺼풀 떨림 경련", seizure, sampleResolve())[0].id, "inj_midazolam");
  EXPECT_EQ(rules.order("눈꺼풀 경련 의식 저하", seizure, sampleResolve())[0].id, "c_seizure");
  EXPECT_TRUE(rules.weakTerm("명치통증", "명치 통증 가슴 답답"));
  EXPECT_FALSE(rules.weakTerm("명치통증", "명치 통증"));
  std::vector<Hit> croup = {row("set", "pc_croup", 10), row("card", "c_seizure", 9)};
  // 성인 makes the child set weak, 아이 in the same query keeps it on top, and without 성인 nothing is
  // demoted.
  EXPECT_EQ(rules.order("성인 크룹", croup, sampleResolve())[0].id, "c_seizure");
  EXPECT_EQ(rules.order("성인 크룹 아이", croup, sampleResolve())[0].id, "pc_croup");
  EXPECT_EQ(rules.order("크룹", croup, sampleResolve())[0].id, "pc_croup");

  ASSERT_EQ(rules.zero().size(), 2u);
  EXPECT_EQ(rules.zeroFor("임신 중 발열", "set:set_fever_adult").drugs.count("ibuprofen"), 1u);
  // 임신 계획 speaks of a planned pregnancy, so the word 임신 inside it must not exclude the drug.
  EXPECT_EQ(rules.zeroFor("임신 계획 중 발열", "set:set_fever_adult").drugs.count("ibuprofen"), 0u);
  // The high glucose value, not a word, triggers this rule: at 400 the glucose line is withheld
  // from the hypoglycemia card, at 200 it stays.
  EXPECT_EQ(rules.zeroFor("혈당 400", "card:c_hypoglycemia").lines, (std::vector<std::string>{"50% 포도당"}));
  EXPECT_TRUE(rules.zeroFor("혈당 200", "card:c_hypoglycemia").lines.empty());

  ASSERT_EQ(rules.raise().size(), 2u);
  EXPECT_TRUE(rules.raiseFor("저혈당 정맥로 없음", "card:c_hypoglycemia"));
  EXPECT_FALSE(rules.raiseFor("저혈당", "card:c_hypoglycemia"));
  EXPECT_EQ(rules.raiseFor("심정지 VF", "card:c_arrest")->contains, "아미오다론");
  // The query asks for something other than 아미오다론, so the line naming that drug must not be
  // raised.
  EXPECT_FALSE(rules.raiseFor("심정지 vf 아미오다론 말고", "card:c_arrest"));

  for (const char* kept : {"혈압약", "고혈압약", "adhd", "케톤"}) EXPECT_TRUE(rules.keepToken(kept)) << kept;
  EXPECT_TRUE(rules.keepToken("도부터", std::string_view("몇 도부터")));
  EXPECT_TRUE(rules.keepToken("부담", std::string_view("항콜린 부담")));
  EXPECT_FALSE(rules.keepToken("타이레롤"));
  // The firing cases for these agents are in the ToxPlan tests, which compare their own number of
  // cases with this table.
  EXPECT_EQ(rules.tox().size(), 5u);
}

// A drug has to leave both items and combo; otherwise the combo would still name a drug whose item
// is gone. An id that is not in the set changes nothing.
TEST(SafetyHelpers, WithoutDrugsAndPregnancyNsaids) {
  Set s;
  s.id = "s";
  s.items = {SetItem{"a", "r", "l"}, SetItem{"b", "r", "l"}};
  s.combo = {"a", "b"};
  Set out = withoutDrugs(s, {"b"});
  ASSERT_EQ(out.items.size(), 1u);
  EXPECT_EQ(out.items[0].drug, "a");
  EXPECT_EQ(out.combo, (Texts{"a"}));
  EXPECT_EQ(withoutDrugs(s, {"z"}).items.size(), 2u);
  // The four drugs cover one path each: found by class, left out because the class says 외용
  // (external use), found by English name with no class given, and not an NSAID.
  std::vector<Drug> drugs(4);
  drugs[0].id = "ibu";
  drugs[0].class_ = "비스테로이드성 소염진통제 (NSAID)";
  drugs[1].id = "gel";
  drugs[1].class_ = "NSAID 외용";
  drugs[2].id = "ktr";
  drugs[2].name_en = "Ketorolac tromethamine";
  drugs[3].id = "apap";
  auto ids = pregnancyNsaidIds(drugs);
  EXPECT_EQ(ids, (std::set<std::string>{"ibu", "ktr"}));
}
