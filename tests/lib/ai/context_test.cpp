// The evidence bundle: summaries of cards, drugs and sets, numbering, the budget by equal shares,
// the choice of search hits and the line map.
#include "lib/ai/context.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tivra;

namespace {

Card sampleCard() {
  Card c;
  c.id = "anaph";
  c.number = "12";
  c.title = "아나필락시스";
  // The first entry becomes the prescription line, the other two the first-aid line.
  c.primary = {"에피네프린 근주", "산소", "수액"};
  WeightDose w;
  w.label = "에피네프린";
  w.per_kg = NumRange::of(0.01);
  w.unit = "mg";
  w.max = 0.5;
  w.source = "S4";
  // Has no maximum and no source, so the summary writes neither bracket after its dose.
  WeightDose range;
  range.label = "케타민";
  range.per_kg = NumRange::of(4, 5);  // a {min, max} record in the card file
  range.unit = "mg";
  c.weight_doses = {w, range};
  // The blank entry must leave no trace in the warning line.
  c.cautions = {"β차단제 복용", " "};
  c.why = "혈관 확장";
  // S1 and S4 come out as evidence sources; the malformed entry is dropped.
  c.sources = {"S1", "S4", "bad"};
  return c;
}

Drug sampleDrug() {
  Drug d;
  d.id = "apap";
  d.name_ko = "아세트아미노펜";
  d.name_en = "acetaminophen";
  d.class_ = "해열진통제";
  d.route = "PO";
  Regimen r;
  r.id = "peds";
  r.label = "소아";
  // The range per kg, the band's 120 mg × 3 and the interval all end up in one prescription line.
  r.mg_per_kg_dose = NumRange::of(10, 15);
  r.interval_h = NumRange::of(4, 6);
  r.max_mg_per_day = 4000;
  r.max_mg_per_kg_day = 75;
  AgeBand band;
  band.label = "1~2세";
  band.mg_per_dose = NumRange::of(120);
  band.times_per_day = NumRange::of(3);
  r.age_bands = {band};
  Regimen adult;
  adult.id = "adult";
  adult.label = "성인";
  adult.mg_per_dose = NumRange::of(500);
  adult.times_per_day = NumRange::of(4);
  adult.note = "식후";
  d.regimens = {r, adult};
  d.contraindications = {"중증 간질환"};
  d.cautions = {"음주"};
  d.min_age_text = "4개월 이상";
  // The repeated source must be listed once.
  d.sources = {"S9", "S9"};
  return d;
}

}  // namespace

TEST(AiContext, CardSummary) {
  Card c = sampleCard();
  EvidenceCard e = itemSummary({&c}, {});
  EXPECT_EQ(e.id, "card:anaph");
  EXPECT_EQ(e.title, "12. 아나필락시스");
  EXPECT_EQ(e.text,
            "처방: 에피네프린 근주\n"
            "최대 용량: 에피네프린 0.01 mg/kg (최대 0.5 mg) [S4] / 케타민 4~5 mg/kg\n"
            "경고: β차단제 복용\n"
            "1차 처치: 산소 / 수액\n"
            "기전: 혈관 확장");
  EXPECT_EQ(e.sources, (std::vector<std::string>{"S1", "S4"}));
}

TEST(AiContext, DrugAndSetSummaries) {
  Drug d = sampleDrug();
  EvidenceCard e = itemSummary({&d}, {});
  EXPECT_EQ(e.id, "drug:apap");
  EXPECT_EQ(e.title, "아세트아미노펜 (acetaminophen)");
  EXPECT_EQ(e.text,
            "처방: 소아 10~15 mg/kg/회 1~2세 120 mg × 3 4~6시간마다\n"
            "최대 용량: 소아 1일 최대 4000 mg, 1일 최대 75 mg/kg\n"
            "경고: 중증 간질환 / 음주\n"
            "다른 요법: 성인 하루 4회 식후\n"
            "허가 연령: 4개월 이상\n"
            "분류: 해열진통제 · PO");
  EXPECT_EQ(e.sources, std::vector<std::string>{"S9"});

  Set s;
  s.id = "fever";
  s.name = "소아 발열";
  s.summary = "해열";
  // The first item is the prescription; the other two carry the flags for replacement and addition
  // and move to the second line. The drug ibu is not in the list given to itemSummary, so its id
  // stands in for a name, and the unknown regimen nope adds no label.
  s.items = {{"apap", "peds", "1차", std::nullopt, false, false, std::nullopt},
             {"ibu", "x", "", std::nullopt, true, false, std::nullopt},
             {"apap", "nope", "", std::nullopt, false, true, std::nullopt}};
  s.red_flags = {"경련"};
  s.flags = {{"when", "탈수", false, std::nullopt}};
  s.notes = {"미온수"};
  s.sources = {"S2"};
  EvidenceCard se = itemSummary({&s}, {d});
  EXPECT_EQ(se.title, "소아 발열");
  EXPECT_EQ(se.text,
            "처방: 1차 — 아세트아미노펜 소아\n"
            "함께 · 대신: ibu (대신) / 아세트아미노펜 (추가)\n"
            "경고: 경련 / 탈수\n"
            "요약: 해열\n"
            "메모: 미온수");
}

TEST(AiContext, Numbering) {
  // The first line has a head before its colon, so its values are split at the slashes, each one
  // repeating the head, and the blank middle value takes no number. A line with no head, or with
  // one longer than twenty characters, stays whole.
  std::vector<EvidenceCard> cards{{"card:a", "A", "경고: a /  / b\n줄 머리 없음 / 그대로\n\n   ", {}},
                                  {"card:b", "B", "처방: x", {}},
                                  {"card:c", "C", "이 머리는 스무 글자를 훌쩍 넘어서 머리가 아닙니다: 값 / 값", {}}};
  // Numbering starts at the second argument and runs on across the cards, so a number names one
  // line of the whole bundle.
  numberLines(cards, 1);
  EXPECT_EQ(cards[0].text, "[L1] 경고: a\n[L2] 경고: b\n[L3] 줄 머리 없음 / 그대로");
  EXPECT_EQ(cards[1].text, "[L4] 처방: x");
  EXPECT_EQ(cards[2].text, "[L5] 이 머리는 스무 글자를 훌쩍 넘어서 머리가 아닙니다: 값 / 값");
  AskContext ctx{cards, std::nullopt};
  auto lines = contextLines(ctx);
  EXPECT_EQ(lines.size(), 5u);
  // The key is the line number itself, not a position from 0: 2 is the second line of card a.
  EXPECT_EQ(lines[2].item, "card:a");
  EXPECT_EQ(lines[2].text, "경고: b");
  // The first occurrence of a number wins.
  AskContext dup{{{"card:x", "X", "[L1] 첫째", {}}, {"card:y", "Y", "[L1] 둘째\n[L2]뒤", {}}}, std::nullopt};
  auto d = contextLines(dup);
  EXPECT_EQ(d[1].text, "첫째");
  // The text may follow the bracket without a space.
  EXPECT_EQ(d[2].text, "뒤");
}

TEST(AiContext, ClipByEqualShares) {
  std::vector<EvidenceCard> cards{{"card:1", std::string(10, 't'), std::string(2000, 'a'), {}},
                                  {"card:2", std::string(10, 't'), std::string(6000, 'b'), {}},
                                  {"card:3", std::string(10, 't'), std::string(9000, 'c'), {}}};
  clipCards(cards);
  // The expected lengths with titles and ellipses add up to 12000. Titles take 30, so an equal
  // third of the rest is 3990; card 1 needs just 2000 and its unused part goes to the others: 9970
  // / 2 = 4985 each, one unit of which is the ellipsis.
  EXPECT_EQ(cards[0].text, std::string(2000, 'a'));
  EXPECT_EQ(cards[1].text, std::string(4984, 'b') + "…");
  EXPECT_EQ(cards[2].text, std::string(4984, 'c') + "…");
  EXPECT_EQ(cards[0].title, std::string(10, 't'));

  // Hangul counts one unit a syllable; a budget eaten by titles leaves empty texts.
  std::vector<EvidenceCard> ko{{"card:k", "가나", "가나다라마바사", {}}};
  // The title takes 2 of the 7 units; the 5 left hold four syllables and the ellipsis.
  clipCards(ko, 7);
  EXPECT_EQ(ko[0].text, "가나다라…");
  std::vector<EvidenceCard> none{{"card:k", "긴 제목", "본문", {}}};
  // The title alone is 4 units, more than the budget of 3.
  clipCards(none, 3);
  EXPECT_EQ(none[0].text, "");
  std::vector<EvidenceCard> fits{{"card:k", "t", "본문", {}}};
  // 1 unit of title and 2 of text meet the budget exactly, so nothing is cut.
  clipCards(fits, 3);
  EXPECT_EQ(fits[0].text, "본문");
}

TEST(AiContext, BuildBundle) {
  Card c = sampleCard();
  Drug d = sampleDrug();
  // The open drug leads the bundle, and its repeat among the found items is skipped.
  AskContext ctx = buildAskContext(EvidenceItem{&d}, {EvidenceItem{&d}, EvidenceItem{&c}}, {d}, 24.0, std::nullopt);
  ASSERT_EQ(ctx.cards.size(), 2u);
  EXPECT_EQ(ctx.cards[0].id, "drug:apap");
  EXPECT_EQ(ctx.cards[1].id, "card:anaph");
  EXPECT_TRUE(ctx.cards[0].text.starts_with("[L1] 처방: "));
  // The drug's six lines take seven numbers because its warning line holds two values, so the card
  // starts at 8.
  EXPECT_TRUE(ctx.cards[1].text.starts_with("[L8] 처방: "));
  ASSERT_TRUE(ctx.patient);
  EXPECT_EQ(ctx.patient->ageMonths, 24.0);
  EXPECT_FALSE(ctx.patient->weightKg);
  // NAN counts as no weight, and with no age either there is no patient at all.
  EXPECT_FALSE(buildAskContext(std::nullopt, {EvidenceItem{&c}}, {}, std::nullopt, NAN).patient);
  std::string json = askContextJson(buildAskContext(std::nullopt, {EvidenceItem{&c}}, {}, std::nullopt, 12.5));
  // In this raw string \n is two characters, the JSON escape of the line break.
  EXPECT_TRUE(json.starts_with(R"({"cards":[{"id":"card:anaph","title":"12. 아나필락시스","text":"[L1] 처방: 에피네프린 근주\n)"));
  EXPECT_TRUE(json.ends_with(R"("sources":["S1","S4"]}],"patient":{"weightKg":12.5}})"));
  // At most two searched items beside the open one.
  Card c2 = c, c3 = c;
  c2.id = "b";
  c3.id = "c";
  EXPECT_EQ(buildAskContext(EvidenceItem{&d}, {{&c}, {&c2}, {&c3}}, {}, std::nullopt, std::nullopt).cards.size(), 3u);
}

TEST(AiContext, HitsUsableAsEvidence) {
  Card c = sampleCard();
  Drug d = sampleDrug(), d2 = sampleDrug();
  d2.id = "other";
  // ref points at the locals above, so they must outlive the hits.
  auto hit = [](std::string kind, std::string id, double score, bool exact, HitRef ref) {
    Hit h;
    h.kind = std::move(kind);
    h.id = std::move(id);
    h.score = score;
    h.exact = exact;
    h.ref = ref;
    return h;
  };
  // The supply hit has the highest score, 99, but is not a kind used as evidence, so the top score
  // is 50. The drug other at 40 is neither exact nor at the top; passing over it must not block
  // its later hit at 50.
  std::vector<Hit> hits{hit("supply", "s", 99, true, std::monostate{}), hit("drug", "other", 40, false, &d2),
                        hit("card", "anaph", 50, false, &c),           hit("drug", "apap", 30, true, &d),
                        hit("drug", "apap", 30, true, &d),             hit("drug", "other", 50, false, &d2)};
  auto items = askHits(hits);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id(), "anaph");  // top score among cards, drugs and sets
  EXPECT_EQ(items[1].id(), "apap");   // exact
  EXPECT_EQ(items[2].id(), "other");  // the top score again; its weaker repeat was skipped
  EXPECT_EQ(askHits(hits, 1).size(), 1u);
  EXPECT_TRUE(askHits({}).empty());
}
