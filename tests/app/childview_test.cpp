// The child view of card lines: adult fixed amounts, masks, per-kilogram figures and the child swap.
#include <gtest/gtest.h>

#include "lib/childview/childview.h"
#include "ui/kidmask.h"
#include "app_fixture.h"

namespace tivra::testing {
namespace {

std::string joined(const std::vector<MaskPiece>& ps, bool marks = true) {
  std::string out;
  for (const MaskPiece& p : ps) out += p.mask && marks ? "[" + p.t + "]" : p.t;
  return out;
}

TEST(ChildView, AdultFixedAmounts) {
  struct Case {
    const char* line;
    bool fixed;
  } cases[] = {
      {"아미오다론 300 mg IV", true},
      {"에피네프린 1 mg IV/IO, 3~5분마다", true},
      {"제세동 200 J (이상파형)", true},
      {"니카르디핀 5 mg/h IV 지속", true},
      {"13~40 kg 5 mg", false},            // a child weight range
      {"2~12세 5 mg", false},              // an age
      {"영아 0.1 mg", false},
      {"25 kg 미만 0.15 mg", false},       // a child weight threshold
      {"50 kg 이상 1 g", true},            // 50 kg is no child mark
      {"신생아 수유 중 산모: 세프트리악손 1 g", true},  // the mother is the patient
      {"에피네프린 0.01 mg/kg IM", false},  // per kilogram
      {"0.5 mg/mL 희석", false},            // a concentration
      {"칼륨 5.5 mEq/L 이상", false},       // a lab value
      {"트라넥삼산 10 mg/kg IV 10분(최대 1 g), q6~8h 반복", false},  // the cap of a per-kg dose
      {"메로페넴 1 g + 반코마이신 15 mg/kg", true},  // 1 g beside a per-kg dose, not its cap
      {"결정질액 30 mL/kg", false},
  };
  for (const Case& c : cases) EXPECT_EQ(hasAdultFixed(c.line), c.fixed) << c.line;
}

TEST(ChildView, MasksSwallowPunctuationOnly) {
  EXPECT_EQ(joined(maskFixed("아미오다론 300 mg, 150 mg IV")), "아미오다론 [300 mg150 mg] IV");
  EXPECT_EQ(joined(maskFixed("아미오다론 300 mg 이후 150 mg")), "아미오다론 [300 mg] 이후 [150 mg]");
  EXPECT_EQ(joined(maskFixed("에피네프린 0.01 mg/kg")), "에피네프린 0.01 mg/kg");
}

TEST(ChildView, MaskWithAttachedVolumes) {
  auto ps = ui::maskAdultLine("의식 없거나 못 삼키면: D50W 25 g (50 mL) IV 또는 D10W 200 mL");
  EXPECT_EQ(joined(ps), "의식 없거나 못 삼키면: D50W [25 g (50 mL)] IV 또는 D10W [200 mL]");
  // A source bracket stays; a line without adult amounts is returned whole.
  EXPECT_EQ(joined(ui::maskAdultLine("아미오다론 300 mg (AHA 2025)")), "아미오다론 [300 mg] (AHA 2025)");
  EXPECT_EQ(joined(ui::maskAdultLine("수액 20 mL/kg")), "수액 20 mL/kg");
  std::string h = ui::maskedLineHtml("날록손 0.4 mg IV");
  EXPECT_NE(h.find("(성인 숫자 가림)"), std::string::npos);
  EXPECT_EQ(h.find("0.4"), std::string::npos);
}

TEST(ChildView, PerKgAnnotationRespectsTheLinesMaximum) {
  struct Case {
    const char* line;
    double w;
    const char* out;
  } cases[] = {
      {"소아 제세동 2 J/kg", 20, "소아 제세동 2 J/kg (= 40 J)"},
      {"소아 날록손 0.1 mg/kg (최대 2 mg) IV", 25, "소아 날록손 0.1 mg/kg (= 2 mg · 상한 적용) (최대 2 mg) IV"},
      {"소아 날록손 0.1 mg/kg (최대 2 mg) IV", 19, "소아 날록손 0.1 mg/kg (= 1.9 mg) (최대 2 mg) IV"},
      {"소아 날록손 0.1 mg/kg (최대 2 mg) IV", 20, "소아 날록손 0.1 mg/kg (= 2 mg) (최대 2 mg) IV"},  // at the cap: not capped
      {"아데노신 0.1~0.2 mg/kg", 16, "아데노신 0.1~0.2 mg/kg (= 1.6~3.2 mg)"},
      {"소아 0.3 mg/kg 상한 12 mg", 50, "소아 0.3 mg/kg (= 12 mg · 상한 적용) 상한 12 mg"},
      {"에피네프린 0.1 mcg/kg/min", 20, "에피네프린 0.1 mcg/kg/min"},  // a rate: no amount
      {"포도당 0.5 g/kg", 13.3, "포도당 0.5 g/kg (= 6.65 g)"},
      {"0.15 mg/kg", 1 / 3.0, "0.15 mg/kg (= 0.05 mg)"},  // rounded to two decimals
  };
  for (const Case& c : cases) EXPECT_EQ(perKgAnnotate(c.line, c.w), c.out) << c.line;
}

TEST(ChildView, DrugsInALine) {
  const auto& drugs = sampleData()->drugs;
  auto names = [&](const char* line) {
    std::string out;
    for (const Drug* d : drugsInLine(line, drugs)) out += d->id + " ";
    return out;
  };
  EXPECT_EQ(names("노르에피네프린 0.1 mcg/kg/min"), "inj_norepinephrine ");  // not epinephrine inside it
  EXPECT_EQ(names("미다졸람 또는 케타민"), "inj_midazolam inj_ketamine ");
  EXPECT_EQ(names("케타민 후 미다졸람"), "inj_ketamine inj_midazolam ");
}

const Card& card(const std::string& id) {
  for (const Card& c : sampleData()->cards)
    if (c.id == id) return c;
  throw std::runtime_error(id);
}

TEST(ChildView, SwapPrefersTheChildRowThenTheChildColumn) {
  const auto& drugs = sampleData()->drugs;
  ChildSwapContext ctx;
  ctx.w = 16;
  ctx.rowText = [](const WeightDose& r) { return std::optional<std::string>("ROW " + r.label); };
  auto s = childSwap("아데노신 6 mg IV 급속 주입", card("tachy_svt"), drugs, ctx);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->from, "row");
  EXPECT_EQ(s->key, "row:아데노신 소아 1차");
  // Without a row text: the child column line of the drug, worked out for the weight.
  ctx.rowText = nullptr;
  s = childSwap("아데노신 6 mg IV 급속 주입", card("tachy_svt"), drugs, ctx);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->from, "pediatric");
  EXPECT_EQ(s->text, "소아 아데노신 0.1 mg/kg (= 1.6 mg) (최대 6 mg), 2차 0.2 mg/kg (= 3.2 mg) (최대 12 mg) (PALS 2020)");
  // The naloxone line of the poisoning card at 25 kg stops at its own maximum.
  ctx.w = 25;
  s = childSwap("오피오이드: 날록손 0.4 mg IV (소아 0.1 mg/kg)", card("poisoning"), drugs, ctx);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->text, "소아 날록손 0.1 mg/kg (= 2 mg · 상한 적용) (최대 2 mg) IV");
}

TEST(ChildView, SwapForTreatmentsWithoutADrug) {
  const auto& drugs = sampleData()->drugs;
  ChildSwapContext ctx;
  ctx.w = 20;
  auto s = childSwap("VF/무맥성 VT: 제세동 200 J (이상파형) (AHA 2025)", card("c_arrest"), drugs, ctx);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->text, "소아 제세동 2 J/kg (= 40 J), 이후 4 J/kg (= 80 J) (AHA 2025)");
  // A defibrillation line on a card without a child line stays masked (no swap).
  EXPECT_FALSE(childSwap("제세동 200 J", card("tachy_svt"), drugs, ctx));
  // Only the first drug of a line is swapped (a second drug never stands in for the first), and a
  // fixed adult row of that drug is never its child line.
  ctx.rowText = [](const WeightDose& r) { return std::optional<std::string>(r.label); };
  EXPECT_FALSE(childSwap("세프트리악손 2 g 후 노르에피네프린", card("c_septic_shock"), drugs, ctx));
}

TEST(ChildView, RegimenSwapSaysWhenItsCapApplies) {
  Drug d;
  d.id = "inj_x";
  d.name_ko = "엑스마이신";
  Regimen r;
  r.id = "peds_meningitis";
  r.label = "소아 수막염";
  r.mg_per_kg_dose = NumRange::of(50);
  r.max_age_months = 215;
  r.max_mg_per_dose = 2000;
  d.regimens = {r};
  Card c;
  c.title = "세균성 수막염";
  ChildSwapContext ctx;
  ctx.w = 30;
  auto s = childSwap("엑스마이신 2 g IV", c, {d}, ctx);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->text, "엑스마이신 50 mg/kg × 30 kg = 1500 mg — 소아 수막염 (1회 최대 2000 mg)");
  ctx.w = 45;
  EXPECT_EQ(childSwap("엑스마이신 2 g IV", c, {d}, ctx)->text,
            "엑스마이신 50 mg/kg × 45 kg = 2000 mg — 소아 수막염 (1회 최대 2000 mg · 상한 적용)");
  ctx.ageMonths = 216;  // outside the regimen's ages
  EXPECT_FALSE(childSwap("엑스마이신 2 g IV", c, {d}, ctx));
}

}  // namespace
}  // namespace tivra::testing
