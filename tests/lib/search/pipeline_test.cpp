// The search pipeline on the sample set: every worked example of the search run from the typed
// text to the final rows, with the repairs, corrections and ordering rules it triggers.
#include <gtest/gtest.h>

#include "lib/pipeline/pipeline.h"
#include "sample_search.h"

using namespace tivra;
using tivra::test::sampleData;
using tivra::test::sampleSearch;

namespace {
PipelineResult run(const std::string& q) { return sampleSearch(true).pipeline().run(q); }
// Kind and id together, in the same "card:rsi" form that resolve takes, so rows of different kinds
// sharing an id stay distinct.
std::string key(const Hit& h) { return h.kind + ":" + h.id; }
// Looks at the whole list, not just the top. It is false for an empty list, so a check that a row
// is absent also passes when the search found nothing.
bool has(const std::vector<Hit>& rows, const std::string& k) {
  return std::any_of(rows.begin(), rows.end(), [&](const Hit& h) { return key(h) == k; });
}
}  // namespace

// The first row each query should give, and whether it is pinned.
TEST(Pipeline, FirstRows) {
  struct Case {
    const char* q;
    const char* first;
    bool pinned;
  };
  // Some queries come in pairs that show what one more word changes: 미다졸람 is pinned, but with 임신
  // added the same drug still leads without a pin.
  std::vector<Case> cases = {
      {"K 7.0", "card:hyperkalemia", true},
      {"위경련", "set:pc_gastroenteritis_adult", false},
      {"소아 응급", "tool:peds", false},
      {"알약", "tool:pills", false},
      {"내 한 장", "tool:mine", false},
      {"소아 항생제", "tool:pabx", false},
      {"egfr", "tool:renal", false},
      {"미다졸람", "drug:inj_midazolam", true},
      {"미다졸람 임신", "drug:inj_midazolam", false},
      {"케타민 삽관", "card:rsi", true},
      {"타이레놀 과다복용 20알", "card:poisoning", true},
      {"임신 32주 bp 170/110", "card:eclampsia", true},
      {"벌에 쏘였어요", "card:c_anaphylaxis", true},
      {"저혈당 경련", "card:c_hypoglycemia", true},
      {"두통 타이레놀", "drug:acetaminophen", false},
      {"더마본드", "supply:skin_adhesive", false},
      {"ㅇㄴㅍㄹㅅㅅ", "card:c_anaphylaxis", false},
      {"세프 트리악손", "drug:inj_ceftriaxone", false},
  };
  for (auto& c : cases) {
    PipelineResult r = run(c.q);
    // Stops the whole test at the first empty answer, because the lines below read hits[0].
    ASSERT_FALSE(r.hits.empty()) << c.q;
    EXPECT_EQ(key(r.hits[0]), c.first) << c.q;
    EXPECT_EQ(r.hits[0].pin, c.pinned) << c.q;
  }
}

TEST(Pipeline, KeyboardRepairAndTypoCorrection) {
  // These are the keys for 타이레놀 pressed with the keyboard in Latin mode: x k is 타, d l is 이, f p
  // is 레 and s h f is 놀. The repair is reported in converted and leaves fixed empty.
  PipelineResult conv = run("xkdlfpshf");
  EXPECT_EQ(conv.converted, "타이레놀");
  ASSERT_FALSE(conv.hits.empty());
  EXPECT_EQ(conv.hits[0].id, "acetaminophen");
  EXPECT_TRUE(conv.fixed.empty());

  PipelineResult typo = run("타이레롤");
  ASSERT_EQ(typo.fixed.size(), 1u);
  // Each entry pairs the typed word with its replacement; here one syllable differs, 롤 for 놀.
  EXPECT_EQ(typo.fixed[0], (std::pair<std::string, std::string>{"타이레롤", "타이레놀"}));
  ASSERT_FALSE(typo.hits.empty());
  EXPECT_EQ(typo.hits[0].id, "acetaminophen");
  EXPECT_FALSE(typo.hits[0].pin) << "a corrected search never pins an exact name";

  // Inside a line of many words the same typo is corrected, and the words beside it are kept.
  PipelineResult line = run("타이레롤 소아 발열 4세 16kg 해열제 시럽 주사 정 먹고 열이 나요");
  ASSERT_EQ(line.fixed.size(), 1u);
  EXPECT_EQ(line.fixed[0], (std::pair<std::string, std::string>{"타이레롤", "타이레놀"}));

  // No rows come back, yet nothing is corrected: the answer is the gloss of the matched term, so
  // an empty hit list alone must not start a correction.
  PipelineResult term = run("허리통증");
  EXPECT_TRUE(term.hits.empty());
  EXPECT_TRUE(term.fixed.empty()) << "a query that matched a colloquial term is not corrected";
  ASSERT_EQ(term.terms.size(), 1u);
  EXPECT_EQ(term.terms[0].term->gloss, "허리 통증 — 다리 저림 · 대소변 이상이면 바로 진료");

  PipelineResult kept = run("몇 도부터");
  EXPECT_TRUE(kept.fixed.empty()) << "도부터 is kept from correction";
  EXPECT_TRUE(run("   ").hits.empty());
  EXPECT_TRUE(run("").hits.empty());
}

TEST(Pipeline, LeadsTermsAndToolRows) {
  PipelineResult k = run("K 7.0");
  EXPECT_EQ(k.hits.size(), 1u) << "\"K\" is no search word once the lab leads";
  PipelineResult cramp = run("위경련");
  // 위경련 ends in 경련, the word that leads to the seizure card when typed alone, so this guards
  // against matching that part of the word.
  EXPECT_FALSE(has(cramp.hits, "card:c_seizure"));
  ASSERT_EQ(cramp.terms.size(), 1u);
  EXPECT_EQ(cramp.terms[0].word, "위경련");

  PipelineResult renal = run("eGFR 40 메트포르민");
  ASSERT_GE(renal.hits.size(), 2u);
  EXPECT_EQ(renal.hits[0].id, "metformin");
  EXPECT_EQ(key(renal.hits[1]), "tool:renal");
  // The tool row is placed by the drug's score, three points below it, which keeps it directly
  // behind the drug and not above it.
  EXPECT_EQ(renal.hits[1].score, renal.hits[0].score - 3);
  // Only the numbers go and the names stay, also when glued together: gfr30 becomes gfr. The next
  // check shows that cr inside a longer word does not count, so acr keeps its 30.
  EXPECT_EQ(stripRenalValues("eGFR 40 Cr 1.2 크레아티닌 0.9 gfr30"), "eGFR Cr 크레아티닌 gfr");
  EXPECT_EQ(stripRenalValues("acr 30"), "acr 30");

  EXPECT_FALSE(has(run("신생아 소생 3.2kg").hits, "tool:peds"));
  PipelineResult child = run("열나요 3세");
  ASSERT_FALSE(child.hits.empty());
  EXPECT_EQ(key(child.hits[0]), "set:pc_fever_child") << "go_child before go for a child";
  // The same word without an age leads to the adult set, so the age alone made the difference
  // above.
  PipelineResult adult = run("열나요");
  ASSERT_FALSE(adult.hits.empty());
  EXPECT_EQ(key(adult.hits[0]), "set:set_fever_adult");
  PipelineResult infant = run("귀가 아파요 12개월");
  ASSERT_FALSE(infant.hits.empty());
  EXPECT_EQ(key(infant.hits[0]), "set:pc_fever_child") << "go_infant first under 24 months";
  PipelineResult weak = run("명치 통증 가슴 답답");
  // The set may still appear as an ordinary match. The check fails only if it is listed while the
  // top row scores 1000 or more.
  EXPECT_FALSE(has(weak.hits, "set:pc_gastroenteritis_adult") && weak.hits[0].score >= 1000)
      << "a weak colloquial term leads nowhere";

  PipelineResult imprint = run("ATV 10");
  ASSERT_FALSE(imprint.hits.empty());
  // The imprint row comes last, behind whatever else matched.
  EXPECT_EQ(imprint.hits.back().title, "각인으로 찾기 → ATV 10");
  EXPECT_TRUE(run("ㅂㅋㅁㅇㅅ").hits.empty()) << "a consonant search never answers with dictionary rows alone";
}

TEST(Pipeline, TiesPurposesAndExactNames) {
  PipelineResult ket = run("케타민");
  // Three rows share the top, and purposeChoices offers the words that would settle it. Typing one
  // of them, 삽관, sets purpose and empties the tie in the next query.
  ASSERT_EQ(ket.tie.size(), 3u);
  EXPECT_EQ(key(ket.tie[1]), "card:rsi");
  EXPECT_EQ(key(ket.tie[2]), "card:sedation");
  EXPECT_EQ(ket.purposeChoices, (std::vector<std::string>{"삽관", "진정"}));
  PipelineResult rsi = run("케타민 삽관");
  ASSERT_TRUE(rsi.purpose);
  EXPECT_EQ(rsi.purpose->screen, "card:rsi");
  EXPECT_EQ(rsi.purpose->contains, "케타민");
  EXPECT_TRUE(rsi.tie.empty());

  PipelineResult mid = run("미다졸람");
  EXPECT_TRUE(mid.tie.empty()) << "a pinned top row never forms a tie";
  PipelineResult preg = run("미다졸람 임신");
  ASSERT_GE(preg.hits.size(), 2u);
  EXPECT_EQ(key(preg.hits[1]), "card:sedation");
  // Adding 임신 removes the pin, so the card's equal score counts again. Equality is checked because
  // the order of the two rows must not rest on a score difference.
  EXPECT_EQ(preg.hits[1].score, preg.hits[0].score) << "the card it tied with stays right behind";
}

TEST(Pipeline, SafetyRulesOrderTheTop) {
  PipelineResult tox = run("타이레놀 과다복용 20알");
  ASSERT_TRUE(tox.tox);
  EXPECT_EQ(tox.tox->agents, (std::vector<std::string>{"apap"}));
  PipelineResult two = run("타이레놀 혈압약 과다복용");
  ASSERT_TRUE(two.tox);
  // With a second drug named beside 타이레놀 the result is marked skeleton, and the poisoning card
  // still leads.
  EXPECT_TRUE(two.tox->skeleton);
  EXPECT_EQ(key(two.hits[0]), "card:poisoning");

  PipelineResult bp = run("bp 100/60 고혈압약");
  ASSERT_FALSE(bp.hits.empty());
  EXPECT_EQ(bp.hits[0].title, "혈압 100/60 — 강압제는 첫 줄에 두지 않음");
  EXPECT_TRUE(bp.hits[0].pin);
  PipelineResult na = run("Na 140 수액");
  // rfind with position 0 tests for a prefix. The judged line may stand in any row here, unlike
  // the blood pressure line above, which must be first. Na 128 gets no such line.
  bool judged = std::any_of(na.hits.begin(), na.hits.end(), [](const Hit& h) { return h.title.rfind("Na 140 — ", 0) == 0; });
  EXPECT_TRUE(judged);
  PipelineResult low = run("Na 128");
  EXPECT_FALSE(std::any_of(low.hits.begin(), low.hits.end(), [](const Hit& h) { return h.title.rfind("Na 128 — ", 0) == 0; }));

  PipelineResult stop = run("혈압약 중단");
  // Exactly two rows: the judgment line and the card its subtitle refers to, so no drug or dose is
  // shown with them.
  ASSERT_EQ(stop.hits.size(), 2u);
  EXPECT_EQ(stop.hits[0].title, "혈압약 중단 — 약 · 용량은 첫 줄에 두지 않음");
  EXPECT_EQ(stop.hits[0].subtitle, "숫자 없음 · 참고: 19. 고혈압 응급");
  EXPECT_EQ(key(stop.hits[1]), "card:htn_emergency");

  PipelineResult eyelid = run("눈꺼풀 경련");
  ASSERT_FALSE(eyelid.hits.empty());
  // The word 경련 alone leads to the seizure card, but 눈꺼풀 beside it must keep that card off the
  // top.
  EXPECT_NE(key(eyelid.hits[0]), "card:c_seizure");
  EXPECT_EQ(key(run("경련").hits[0]), "card:c_seizure");

  EXPECT_EQ(run("MS 4mg").block->id, "B1");
  // Case matters for this block: MS is stopped, ms is not.
  EXPECT_FALSE(run("ms 4mg").block);
  EXPECT_EQ(run("5@2").block->id, "B2");
}

TEST(Pipeline, DictionaryOrder) {
  auto order = [](const std::string& q) {
    std::vector<std::string> ids;
    for (auto& h : run(q).hits) ids.push_back(h.id);
    return ids;
  };
  auto plain = order("zoster vaccine vanco");
  ASSERT_EQ(plain.size(), 2u);
  // The vaccine is named first in the query and still comes second. Adding 백신 to the same words
  // brings it to the top.
  EXPECT_EQ(plain[0], "vancomycin_hydrochloride") << "vaccines go last";
  auto asked = order("zoster vaccine vanco 백신");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0], "zoster_vaccine_recombinant_adjuvanted");
  PipelineResult named = run("로라타딘");
  ASSERT_FALSE(named.hits.empty());
  EXPECT_EQ(named.hits[0].kind, "dict");
  EXPECT_EQ(named.hits[0].id, "loratadine");
}

TEST(Pipeline, WithoutOptionalFiles) {
  // Only drugs, cards and sets are filled in, so whatever comes from the rules, tools or
  // dictionary has to be absent without breaking a plain name search.
  AppData bare;
  bare.drugs = sampleData().drugs;
  bare.cards = sampleData().cards;
  bare.sets = sampleData().sets;
  SearchSetup s(bare);
  PipelineResult r = s.pipeline().run("혈압약 중단");
  EXPECT_TRUE(r.hits.empty()) << "no rules, no judgment line";
  EXPECT_FALSE(s.pipeline().run("MS").block);
  PipelineResult t = s.pipeline().run("타이레놀");
  ASSERT_FALSE(t.hits.empty());
  EXPECT_EQ(t.hits[0].id, "acetaminophen");
  EXPECT_FALSE(s.pipeline().resolve("card:nowhere"));
  // The full sample finds this tool for 알약; here its key resolves to nothing, just as an unknown
  // card does.
  EXPECT_FALSE(s.pipeline().resolve("tool:pills"));
  EXPECT_EQ(s.pipeline().resolve("card:poisoning")->title, "20. 중독 · 과량 복용");
}

// A set for women is tagged for a man, a set that leaves out pregnancy for a pregnant patient, both
// when the set is found by its name and when a colloquial word leads to it.
TEST(Pipeline, SexAndPregnancyTagsOfSets) {
  struct Case {
    const char* q;
    const char* tag;  // "" for none
  };
  // The same four cases for the set's name and for the colloquial word: no sex, man, woman,
  // pregnant. The set stays the first row in all eight and only the tag changes.
  const Case cases[] = {
      {"방광염", ""}, {"남 방광염", "여성 대상"}, {"여 방광염", ""}, {"임신 방광염", "임신 제외"},
      {"오줌소태", ""}, {"남 오줌소태", "여성 대상"}, {"여 오줌소태", ""}, {"임신 오줌소태", "임신 제외"},
  };
  for (const Case& c : cases) {
    PipelineResult r = run(c.q);
    ASSERT_FALSE(r.hits.empty()) << c.q;
    EXPECT_EQ(key(r.hits[0]), "set:pc_cystitis_adult") << c.q;
    // A row without a note reads as an empty string, which is how the cases write "none".
    EXPECT_EQ(r.hits[0].ageNote.value_or(""), c.tag) << c.q;
  }
}
