// The card answer rules: the first drug mention, the big-number row, amounts and daily totals in
// sentences, the volume lead, topic and lab lines, dose chips, raised lines, exclusions, age heads
// and clipping.
#include "lib/card/card.h"

#include <gtest/gtest.h>

using namespace tivra;

namespace {
Drug drug(const char* id, const char* name, Texts aliases = {}) {
  Drug d;
  d.id = id;
  d.name_ko = name;
  d.aliases = aliases;
  return d;
}
const std::vector<Drug>& drugs() {
  static const std::vector<Drug> d = {
      drug("inj_adenosine", "아데노신 주사", {"아데노코"}), drug("inj_amiodarone", "아미오다론", {"코다론"}),
      drug("inj_verapamil", "베라파밀"),  drug("po_warfarin", "와파린", {"쿠마딘"}),
      drug("po_dabigatran", "다비가트란"), drug("inj_idarucizumab", "이다루시주맙"),
      drug("inj_vancomycin", "반코마이신"), drug("inj_ceftriaxone", "세프트리악손"),
      drug("inj_ampicillin", "암피실린"),
  };
  return d;
}
// A fixed dose is stored as a band without weight bounds, so it holds at any weight; without perKg
// or fixed, that part of the row keeps its default.
WeightDose row(const char* label, const char* unit, OptText drugId, OptNum perKg = std::nullopt,
               std::optional<double> fixed = std::nullopt, bool hero = false) {
  WeightDose r;
  r.label = label;
  r.unit = unit;
  r.drug = drugId;
  if (perKg) r.per_kg = NumRange::of(*perKg);
  if (fixed) r.bands.push_back(WeightBand{NumRange::of(*fixed), std::nullopt, std::nullopt});
  r.hero = hero;
  return r;
}
Card card(Texts primary, std::vector<WeightDose> rows = {}, Texts alternatives = {}, const char* title = "카드") {
  Card c;
  c.id = "c";
  c.title = title;
  c.primary = primary;
  c.alternatives = alternatives;
  c.weight_doses = rows;
  return c;
}
const Card& narrowQrs() {
  static const Card c = card({"미주신경 자극 (Valsalva 변형)", "아데노신 6 mg IV 급속 → 안 되면 12 mg"},
                             {row("아데노신 1차 (성인)", "mg", "inj_adenosine", std::nullopt, 6),
                              row("아데노신 소아 1차", "mg/kg", "inj_adenosine", 0.1),
                              row("아데노신 상한", "mg", "inj_adenosine", std::nullopt, 12)},
                             {"아미오다론 150 mg 10분 이상 (넓은 QRS)"});
  return c;
}
std::string mention(const Card& c, const AnswerExclusion& ex = NO_EXCLUDE) {
  auto m = firstDrugMention(c, drugs(), ex);
  return m ? std::to_string(m->lineIdx) + ":" + m->name : "none";
}
std::string hero(const Card& c, CardPatient p) {
  const WeightDose* r = heroRowOf(c, drugs(), p);
  return r ? r->label : "none";
}
}  // namespace

// A drug before a colon can be the subject of the line, as in bleeding on warfarin, and the
// treatment is then taken from after it. A drug to be avoided is passed over, even with brackets
// between its name and 금기. 비타민 K is found without being in drugs().
TEST(CardMention, TreatmentsNotSubjectsOrAvoided) {
  EXPECT_EQ(mention(narrowQrs()), "1:아데노신");
  EXPECT_EQ(mention(card({"피할 약: 아데노신 · 베라파밀", "아미오다론 150 mg"})), "1:아미오다론");
  EXPECT_EQ(mention(card({"베라파밀 금기 — 아미오다론 150 mg"})), "none");  // still inside the avoid clause
  EXPECT_EQ(mention(card({"베라파밀 (경구) 금기", "아미오다론 150 mg"})), "1:아미오다론");
  EXPECT_EQ(mention(card({"와파린 + 생명위협 출혈: 비타민 K 10 mg IV"})), "0:비타민 K");
  EXPECT_EQ(mention(card({"다비가트란: 이다루시주맙 5 g"})), "0:이다루시주맙");
  EXPECT_EQ(mention(card({"1차 약이 안 듣거나 금기: 아미오다론 150 mg"})), "0:아미오다론");
  EXPECT_EQ(mention(card({"NaHCO₃ 1 mEq/kg"})), "0:NaHCO3");
  EXPECT_EQ(mention(card({"안정 · 관찰"})), "none");
  AnswerExclusion ex;
  ex.drugs = {"inj_adenosine"};
  // Leaving out the drug gives none rather than the amiodarone of the alternatives: the search
  // stays within the primary lines.
  EXPECT_EQ(mention(narrowQrs(), ex), "none");
  // The reset is needed so that the line rule is tested without the drug rule. A part of the
  // line's text is enough to leave it out.
  ex = {};
  ex.lines = {"아데노신 6 mg"};
  EXPECT_EQ(mention(narrowQrs(), ex), "none");
  // The stem loses form words, strengths and brackets, and is empty when nothing else was there.
  EXPECT_EQ(nameStem("에피네프린 주사"), "에피네프린");
  EXPECT_EQ(nameStem("3% 식염수 볼루스"), "식염수");
  EXPECT_EQ(nameStem("소아 볼루스 (수액)"), "");
}

// The patient is age in months, then weight, and either may be unknown. 480 months is an adult of
// 40; a weight of 10 kg alone is enough to choose the child row.
TEST(CardHero, RowForPatient) {
  EXPECT_EQ(hero(narrowQrs(), {}), "아데노신 1차 (성인)");
  EXPECT_EQ(hero(narrowQrs(), {std::nullopt, 10}), "아데노신 소아 1차");
  EXPECT_EQ(hero(narrowQrs(), {480, std::nullopt}), "아데노신 1차 (성인)");
  EXPECT_TRUE(hasChildRow(narrowQrs(), drugs()));
  EXPECT_TRUE(isFixedRow(narrowQrs().weight_doses[0]));
  EXPECT_FALSE(isFixedRow(narrowQrs().weight_doses[1]));

  Card childOnly = card({"아데노신 6 mg 급속 주사"}, {row("아데노신 (소아)", "mg/kg", "inj_adenosine", 0.1)});
  EXPECT_EQ(hero(childOnly, {}), "none");                     // an unknown patient never sees a child number
  EXPECT_EQ(hero(childOnly, {480, std::nullopt}), "none");    // the sentence's 6 mg answers the adult
  EXPECT_EQ(hero(childOnly, {std::nullopt, 10}), "아데노신 (소아)");
  EXPECT_FALSE(hasChildRow(card({"아데노신 6 mg"}, {row("아데노신", "mg", "inj_adenosine", std::nullopt, 6)}), drugs()));

  Card fluid = card({"수액 30 mL/kg 볼루스"}, {row("수액 볼루스 (성인)", "mL/kg", std::nullopt, 30),
                                               row("소아 볼루스", "mL/kg", std::nullopt, 20)});
  EXPECT_EQ(hero(fluid, {std::nullopt, 10}), "소아 볼루스");
  EXPECT_EQ(hero(fluid, {}), "수액 볼루스 (성인)");
  // Same card with the child row in mL instead of mL/kg: a 10 kg patient now gets no row, neither
  // the 200 mL one nor the adult's.
  Card fluidOtherUnit = card({"수액 30 mL/kg 볼루스"}, {row("수액 볼루스 (성인)", "mL/kg", std::nullopt, 30),
                                                        row("소아 볼루스", "mL", std::nullopt, std::nullopt, 200)});
  EXPECT_EQ(hero(fluidOtherUnit, {std::nullopt, 10}), "none");

  Card rate = card({"아미오다론 5 mg/kg"}, {row("아미오다론 점적", "mcg/kg/min", "inj_amiodarone", 5),
                                            row("아미오다론 부하", "mg/kg", "inj_amiodarone", 5),
                                            row("아미오다론 (권장)", "mg/kg", "inj_amiodarone", 5, std::nullopt, true)});
  EXPECT_EQ(hero(rate, {}), "아미오다론 (권장)");  // the marked row, rate rows left out
}

// An amount needs a unit that ends cleanly, so 5 mgx is refused. A number behind > or ≥ is a
// threshold and is skipped, which is why 6.5 mmol gives way to 3 mg. A percentage yields to a
// following amount: 10% 30 mL gives 30 mL, but 10% 포도당 gives 10 %.
TEST(CardAmount, SentencesAndDailyTotals) {
  struct Case {
    const char* line;
    const char* want;  // "big unit" or ""
  } cases[] = {
      {"K >5.0 mEq/L", ""},
      {"칼슘글루콘산 10% 30 mL", "30 mL"},
      {"반코마이신 60 mg/kg/일", "60 mg/kg/일"},
      {"10% 포도당", "10 %"},
      {"25 ~ 30 mL/kg/일", "25~30 mL/kg/일"},
      {"0,5 mg 근주", "0,5 mg"},
      {"10 mmol/h부터", "10 mmol/h"},  // Korean text may follow a time tail
      {"5 mgx", ""},
      {"2 g을", ""},
      {"≥ 6.5 mmol 또는 3 mg", "3 mg"},
  };
  for (const auto& c : cases) {
    auto a = amountInText(c.line);
    EXPECT_EQ(a ? a->big + " " + a->unit : "", c.want) << c.line;
  }
  // 60 split by 분4 is 15, given every 24 / 4 = 6 hours. The second drug's 100 mg/kg/일 plays no
  // part.
  auto per = perDoseInText("반코마이신 60 mg/kg/일 분4 + 세프트리악손 100 mg/kg/일(최대 4 g)");
  ASSERT_TRUE(per);
  EXPECT_EQ(per->big, "15");
  EXPECT_EQ(per->unit, "mg/kg");
  EXPECT_EQ(per->freq, "6시간마다 · 1일 4회");
  EXPECT_EQ(per->daily, "60 mg/kg/일");
  per = perDoseInText("30 mg/kg/일 2회 분할");
  ASSERT_TRUE(per);
  EXPECT_EQ(per->big, "15");
  EXPECT_EQ(per->freq, "12시간마다 · 1일 2회");
  // q8h means three doses a day, so both ends of the range are divided by 3 and kept to
  // thousandths.
  per = perDoseInText("20~40 mg/kg/일 (q8h)");
  ASSERT_TRUE(per);
  EXPECT_EQ(per->big, "6.667~13.333");
  // No per-dose amount comes out unless the text has both a daily unit and a split count.
  EXPECT_FALSE(perDoseInText("60 mg/kg/일 절반은 먼저"));
  EXPECT_FALSE(perDoseInText("60 mg/kg/일"));
  EXPECT_FALSE(perDoseInText("6 mg 분4"));
  EXPECT_EQ(splitFreqText(5), "1일 5회");
  EXPECT_EQ(splitFreqText(1), "1일 1회");
  EXPECT_EQ(dailySplit("q 6 h"), 4);
  // An interval must divide 24 evenly, and the q must start its word.
  EXPECT_EQ(dailySplit("q5h"), std::nullopt);
  EXPECT_EQ(dailySplit("eq6h"), std::nullopt);
  EXPECT_EQ(dailySplit("÷3"), 3);
  EXPECT_EQ(dailySplit("분12"), std::nullopt);
  EXPECT_EQ(dailySplit("하루 1회"), 1);
  EXPECT_EQ(dailySplit("3회로 균등 분할"), 3);
  EXPECT_EQ(unitPerDose("mg/kg/일"), "mg/kg");
  EXPECT_EQ(unitPerDose("mg/kg"), "mg/kg");
  // The unit says mg/kg without a day, so the daily meaning comes from the words; the last row of
  // this test is daily by its unit.
  WeightDose daily = row("반코마이신 하루 총량", "mg/kg", "inj_vancomycin", 60);
  daily.note = "하루 총량 · 분4 (6) · 6시간 간격 확인, 4회 분할";
  EXPECT_TRUE(isDailyRow(daily));
  EXPECT_EQ(dailyRowSplit(daily), 4);
  EXPECT_EQ(dailyNoteRest(*daily.note), "분4 · 6시간 간격 확인");
  EXPECT_FALSE(isDailyRow(row("반코마이신", "mg/kg", "inj_vancomycin", 15)));
  EXPECT_TRUE(isDailyRow(row("세프트리악손", "mg/kg/day", "inj_ceftriaxone", 100)));
}

TEST(CardVolumeLead, MaintenanceFluid) {
  Card fluid = card({"유지 수액 25~30 mL/kg/일 (성인)",
                     "소아 Holliday: 첫 10 kg 100 mL/kg/일 + 다음 10 kg 50 + 20 kg 넘는 만큼 20"});
  auto lead = volumeLead(fluid, drugs());
  ASSERT_TRUE(lead);
  EXPECT_EQ(lead->adult.big, "25~30");
  ASSERT_TRUE(lead->child);
  EXPECT_EQ(lead->child->big, "100/50/20");
  EXPECT_EQ(lead->child->idx, 1);
  EXPECT_FALSE(volumeLead(card({"반코마이신 60 mL/kg/일"}), drugs()));  // the drug comes first
  EXPECT_FALSE(volumeLead(narrowQrs(), drugs()));
}

TEST(CardAnchor, NegationTopicTermAndLab) {
  Card k = card({"K 3.0~3.4: KCl 경구 40 mEq", "K 2.5~2.9: KCl 정맥 10 mEq/h", "K >5.0: 보충 중단"},
                {}, {"구토 없으면 경구 보충 20 mEq"}, "저칼륨혈증");
  auto pick = anchorLine(k, drugs(), "K 2.8", {{"K", 2.8}});
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->idx, 1);
  EXPECT_EQ(pick->why, "lab");
  EXPECT_TRUE(pick->replace);
  EXPECT_FALSE(anchorLine(k, drugs(), "K 5.0", {{"K", 5.0}}));  // equal to a ">" bound: outside
  // The query's 없음 and the card's 없으면 are matched as the same negation, and the alternatives are
  // searched as well.
  pick = anchorLine(k, drugs(), "구토 없음", {});
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->field, "alternatives");
  EXPECT_EQ(pick->why, "neg");

  Card infect = card({"세프트리악손 2 g IV", "신장 기능 저하 · 투석 환자: 반코마이신 감량 15 mg/kg"}, {}, {}, "수막염");
  pick = anchorLine(infect, drugs(), "투석 신장", {});
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->idx, 1);
  EXPECT_EQ(pick->why, "topic");
  // The query x matches nothing, so the line is found through the extra term, of which it holds
  // just the first word.
  pick = anchorLine(card({"에피 0.5 mg", "이상반응관찰 후 귀가"}), drugs(), "x", {}, {"이상반응관찰 필요"});
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->idx, 1);
}

TEST(CardDoseChip, QueryPoisonAndFirst) {
  // The fields are the text shown, whether it already has a dose, its line, and the drug whose
  // dose waits for a weight.
  DoseChipShown shown{"아데노신 6 mg", false, 1, std::nullopt};
  auto chip = doseChip(narrowQrs(), drugs(), {"코다론"}, shown);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->name, "아미오다론");
  EXPECT_EQ(chip->amount, "150 mg");
  EXPECT_EQ(chip->by, "query");
  shown.hasDose = true;
  EXPECT_FALSE(doseChip(narrowQrs(), drugs(), {"아데노"}, shown));  // the answer already names it
  AnswerExclusion ex;
  ex.drugs = {"inj_amiodarone"};
  EXPECT_FALSE(doseChip(narrowQrs(), drugs(), {"코다론"}, shown, ex));

  // The query names the drug taken in overdose, so the chip offers the treatment after the colon
  // and not warfarin itself.
  Card warf = card({"와파린: 비타민 K 10 mg IV"});
  chip = doseChip(warf, drugs(), {"와파린", "과다복용"}, {"", false, std::nullopt, std::nullopt});
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->name, "비타민 K");
  EXPECT_EQ(chip->amount, "10 mg");

  chip = doseChip(narrowQrs(), drugs(), {}, {"미주신경 자극", false, 0, std::nullopt});
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->by, "first");
  EXPECT_EQ(chip->idx, 1);
  chip = doseChip(narrowQrs(), drugs(), {}, {"아데노신", false, 1, "아데노신"});
  EXPECT_FALSE(chip);  // the alternative names another drug while the answer waits for a weight
}

TEST(CardRaisedLine, FirstSafeLine) {
  Card c = card({"아데노신 6 mg", "천식 환자에게 아데노신 쓰지 않음", "베라파밀 5 mg"});
  EXPECT_EQ(raisedLine(c, RaiseTarget{"primary", "베라파밀"})->idx, 2);
  // An unknown field name still finds the line in primary, while alternatives is a real field and
  // is empty on this card.
  EXPECT_EQ(raisedLine(c, RaiseTarget{"other", "베라파밀"})->field, "primary");
  // This text leads to a line that says not to give the drug, and such a line is not raised.
  EXPECT_FALSE(raisedLine(c, RaiseTarget{"primary", "천식"}));
  EXPECT_FALSE(raisedLine(c, RaiseTarget{"alternatives", "베라파밀"}));
  EXPECT_FALSE(raisedLine(c, std::nullopt));
  AnswerExclusion ex;
  ex.lines = {"베라파밀"};
  EXPECT_FALSE(raisedLine(c, RaiseTarget{"primary", "베라파밀"}, ex));
}

TEST(CardExclude, BranchesDrugTitleBandAndAgeHeads) {
  // Brackets each left-out line, so one string shows which lines were left out and in what order.
  auto skipped = [](const Card& c, const char* q) {
    AnswerExclusion ex = cardExclude(c, drugs(), q);
    std::string out;
    for (const auto& l : ex.lines) out += "[" + l + "]";
    return out;
  };
  Card branch = card({"와파린 + 생명위협 출혈: 비타민 K 10 mg", "+ PCC 50 단위/kg", "다비가트란: 이다루시주맙 5 g"});
  branch.hero_branch = true;
  // The line starting with + belongs to the branch above it and leaves together with it.
  EXPECT_EQ(skipped(branch, "다비가트란"), "[와파린 + 생명위협 출혈: 비타민 K 10 mg][+ PCC 50 단위/kg]");
  EXPECT_EQ(skipped(branch, "쿠마딘 출혈"), "[다비가트란: 이다루시주맙 5 g]");
  EXPECT_EQ(skipped(branch, "  "), "");
  EXPECT_EQ(topLineIdx(branch, cardExclude(branch, drugs(), "다비가트란")), 2);

  EXPECT_EQ(skipped(card({"산소 투여", "아미오다론 150 mg"}), "코다론"), "[산소 투여]");
  EXPECT_EQ(skipped(card({"아미오다론 150 mg"}), "아미오다론"), "");

  Card hyperK = card({"칼슘글루콘산 10 mL", "인슐린 10 단위"}, {}, {}, "고칼륨혈증 (ECG 변화 또는 K ≥ 6.5)");
  // The title asks for K ≥ 6.5 or ECG changes. 6.0 alone misses it and takes all lines out; 6.5
  // meets it, and so does 6.0 with ECG changes named.
  EXPECT_EQ(skipped(hyperK, "K 6.0"), "[칼슘글루콘산 10 mL][인슐린 10 단위]");
  EXPECT_EQ(skipped(hyperK, "K 6.5"), "");
  EXPECT_EQ(skipped(hyperK, "K 6.0 심전도 변화"), "");

  Card ages = card({"18~49세: 세프트리악손 2 g", "50세 이상(또는 면역저하): 세프트리악손 + 암피실린"});
  EXPECT_EQ(skipped(ages, "82세"), "[18~49세: 세프트리악손 2 g]");
  EXPECT_EQ(skipped(ages, "10세"), "");  // in no head
  // A single age head is no choice between lines, so it stays even for an age outside it.
  EXPECT_EQ(skipped(card({"18~49세: 세프트리악손 2 g", "관찰"}), "82세"), "");
  AnswerExclusion zero;
  zero.drugs = {"x"};
  EXPECT_EQ(cardExclude(ages, drugs(), "10세", zero).drugs, zero.drugs);
}

// Ages are in months, with one value on each side of a bound: 18~49세 still holds 49 * 12 = 588 but
// not 600, so the 50th birthday ends it.
TEST(CardAgeBands, HeadsAndSegments) {
  struct Case {
    const char* head;
    double inside, outside;
  } cases[] = {
      {"18~49세", 49 * 12, 50 * 12}, {"6개월 미만", 5, 6},       {"2세 이하", 24, 25},
      {"12세 초과", 145, 144},       {"50세 이상", 600, 599},    {"≥ 12세", 144, 143},
      {"> 12세", 145, 144},          {"< 6개월", 5, 6},          {"6~<12개월", 6, 12},
      {"성인(비임신): 18~49세", 18 * 12, 17 * 12},
  };
  for (const auto& c : cases) {
    auto r = parseAgeBand(c.head);
    ASSERT_TRUE(r) << c.head;
    EXPECT_TRUE(r->holds(c.inside)) << c.head;
    EXPECT_FALSE(r->holds(c.outside)) << c.head;
  }
  EXPECT_FALSE(parseAgeBand("≤ 12세"));
  EXPECT_FALSE(parseAgeBand("성인"));
  const char* line = "6개월~2세: 0.15 mg/kg · 2~12세: 0.1 mg/kg";
  EXPECT_EQ(pickAgeBandSegment(line, std::nullopt)->missing, std::vector<std::string>{"나이"});
  EXPECT_EQ(pickAgeBandSegment(line, 30)->segment, "2~12세: 0.1 mg/kg");
  EXPECT_EQ(pickAgeBandSegment(line, 12)->segment, "6개월~2세: 0.15 mg/kg");
  EXPECT_FALSE(pickAgeBandSegment(line, 200));
  // A single segment offers nothing to pick, even though 30 months lies within it.
  EXPECT_FALSE(pickAgeBandSegment("2~12세: 0.1 mg/kg", 30));
  EXPECT_EQ(pickAgeBandSegment("성인: 18~49세 1 g · 성인: 50세 이상 2 g", 600)->segment, "50세 이상 2 g");
  EXPECT_FALSE(pickAgeBandSegment("소아 6개월~2세: 1 mg · 소아 2~12세: 2 mg", 30));  // no range at the head
}

// A long text is cut at a word and marked with …, and a maximum written further on is kept before
// that mark. A number is not parted from its unit. A text without spaces has no place to cut, so
// it returns whole.
TEST(CardClip, Table) {
  struct Case {
    const char* text;
    size_t max;
    const char* want;
  } cases[] = {
      {"아데노신 6 mg IV 급속", HERO_MAX, "아데노신 6 mg IV 급속"},
      {"  ", HERO_MAX, ""},
      {"아미오다론 300 mg IV 급속 주사 후 반응 없으면 150 mg 추가 · 최대 2.2 g/일", HERO_MAX,
       "아미오다론 300 mg IV 급속 주사 후 반응 · 최대 2.2 g/일 …"},
      {"에피네프린 0.01 mg/kg IV/IO 3–5분마다 반복, 기관내 투여는 0.1 mg/kg (최대 2.5 mg) 로 희석", HERO_MAX,
       "에피네프린 0.01 mg/kg IV/IO · 최대 2.5 mg …"},  // a cap is kept wherever it is written
      {"로라제팜 0.1 mg/kg 정주 (최대 4 mg) 후 반응 없으면 5분 뒤 한 번 더 주고 기도 확인", HERO_MAX,
       "로라제팜 0.1 mg/kg 정주 · 최대 4 mg …"},  // the cap inside the brackets is kept
      {"니카르디핀 5 mg/h IV 지속, 5~15분마다 2.5 mg/h 증량 (최대 15 mg/h)", HERO_MAX,
       "니카르디핀 5 mg/h IV 지속, 5~15분마다 · 최대 15 mg/h …"},
      {"케타민 1~2 mg/kg IV, 천천히 1분에 걸쳐 주사하고 호흡 관찰, 최대 4.5 mg/kg", HERO_MAX,
       "케타민 1~2 mg/kg IV, 천천히 1분에 · 최대 4.5 mg/kg …"},  // a short cap clause is kept
      {"아주 긴 설명 문장이 여기에 길게 있고 그 다음 용량은 정확히 150 mg 입니다 그리고", HERO_MAX,
       "아주 긴 설명 문장이 여기에 길게 있고 그 다음 용량은 정확히 …"},  // "150" stays with "mg"
      {"한덩어리로길게이어진문장이라서공백이없고사십자를넘는설명문장입니다아주아주길어요정말로", HERO_MAX,
       "한덩어리로길게이어진문장이라서공백이없고사십자를넘는설명문장입니다아주아주길어요정말로"},
      {"포도당 10% 2 mL/kg IV, 반응 없으면 반복하고 혈당 재검", LEAD_MAX, "포도당 10% 2 mL/kg IV …"},
  };
  for (const auto& c : cases) EXPECT_EQ(clipClause(std::string(c.text), c.max), c.want) << c.text;
  EXPECT_EQ(clipClause(std::nullopt, HERO_MAX), "");
}
