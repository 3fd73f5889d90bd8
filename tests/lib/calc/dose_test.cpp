// Dose lines: per-kilogram steps, caps, frequency, bands, fixed amounts, fluid volumes, first doses
// and the amounts of the chosen product.
#include <gtest/gtest.h>

#include "fixture.h"
#include "lib/calc/dose.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;

namespace {
// The route matters for liquids: ProductAmounts gets 0.5 mL by mouth and 0.45 mL by injection from
// the same dose.
const Drug ORAL = drugJson(R"({"id": "ibuprofen", "route": "PO"})");
const Drug INJ = drugJson(R"({"id": "inj_x", "route": "IV"})");

// Four limits compete: per dose, per kg and day, per day, and a lower daily one up to 71 months. A
// daily limit is divided by the lower count, 3, before it is compared with a single dose.
const char* IBUPROFEN = R"({"mg_per_kg_dose": 10, "times_per_day": [3, 4], "max_mg_per_dose": 400,
    "max_mg_per_kg_day": 40, "max_mg_per_day": 1600, "max_mg_per_day_by_age": [{"max_months": 71, "mg": 600}],
    "timing": "식후", "duration_days": [3, 5]})";
}  // namespace

TEST(Dose, PerKilogramWithCaps) {
  Regimen r = regimenJson(IBUPROFEN);
  // 10 × 16 = 160 mg stays under every limit: 400 a dose, 600 / 3 = 200 from the age row, 40 × 16
  // / 3 = 213 and 1600 / 3 = 533.
  DoseLine kid = computeDrugDose(ORAL, r, P(48, 16));
  EXPECT_FALSE(kid.blocked);
  EXPECT_EQ(kid.mgPerDose, (Pair{160, 160}));
  EXPECT_FALSE(kid.capped);
  EXPECT_FALSE(kid.capReason);
  EXPECT_EQ(kid.timesPerDay, (Pair{3, 4}));
  EXPECT_EQ(kid.durationDays, (Pair{3, 5}));
  EXPECT_EQ(kid.timing, "식후");
  EXPECT_EQ(kid.weightUsed, 16);
  ASSERT_EQ(kid.steps.size(), 2u);
  EXPECT_EQ(kid.steps[0].label, "체중");
  EXPECT_EQ(kid.steps[0].kind, "input");
  EXPECT_EQ(kid.steps[1].label, "× 10 mg/kg");
  EXPECT_EQ(kid.steps[1].value, (Pair{160, 160}));

  // 10 × 70 = 700 mg. The age row no longer applies, and the daily limits allow 1600 / 3 = 533 and
  // 2800 / 3 = 933, so the 400 mg per dose is the lowest and names the cut.
  DoseLine adult = computeDrugDose(ORAL, r, P(240, 70));
  EXPECT_EQ(adult.mgPerDose, (Pair{400, 400}));
  EXPECT_TRUE(adult.capped);
  EXPECT_EQ(adult.capReason, "상한 적용 (1회 최대 400 mg)");
  // A cut adds its own step after the weight and the multiplication, so the steps still end at the
  // dose given.
  ASSERT_EQ(adult.steps.size(), 3u);
  EXPECT_EQ(adult.steps[2].label, "상한 적용 (1회 최대 400 mg)");
  EXPECT_EQ(adult.steps[2].kind, "cap");
  EXPECT_EQ(adult.steps[2].value, (Pair{400, 400}));

  // At 48 months and 20 kg the age row (600 mg a day over 3 doses) binds before 40 mg/kg (800).
  DoseLine row = computeDrugDose(ORAL, r, P(48, 20.5));
  // 10 × 20.5 = 205 mg is cut to 600 / 3 = 200; dividing by the upper count would give 150.
  EXPECT_EQ(row.mgPerDose, (Pair{200, 200}));
  EXPECT_EQ(row.capReason, "상한 적용 (1일 최대 600 mg)");
  // Estimated weight: 60 months gives 18 kg.
  DoseLine est = computeDrugDose(ORAL, r, P(60, nullopt));
  // 180 mg is still under the 200 that the age row allows at 60 months, so the estimate is not
  // cut.
  EXPECT_EQ(est.mgPerDose, (Pair{180, 180}));
  EXPECT_TRUE(est.weightEstimated);
  EXPECT_EQ(est.steps[0].label, "체중 (나이로 추정)");
}

TEST(Dose, PerKilogramPerDayDividesByTheLowerCount) {
  // Dividing by 3 and not by 4 gives the larger single dose, and that is what the 1000 mg maximum
  // is held against.
  Regimen r = regimenJson(R"({"mg_per_kg_day": [60, 90], "times_per_day": [3, 4], "max_mg_per_dose": 1000})");
  DoseLine line = computeDrugDose(ORAL, r, P(nullopt, 13.3));
  // 60 × 13.3 / 3 = 266, 90 × 13.3 / 3 = 399
  EXPECT_EQ(line.mgPerDose, (Pair{266, 399}));
  ASSERT_EQ(line.steps.size(), 3u);
  EXPECT_EQ(line.steps[1].label, "× 60~90 mg/kg/일");
  EXPECT_EQ(line.steps[1].unit, "mg/일");
  // This step holds the amount of the whole day, 60 × 13.3 and 90 × 13.3, before the division.
  EXPECT_EQ(line.steps[1].value, (Pair{798, 1197}));
  EXPECT_EQ(line.steps[2].label, "÷ 1일 3회");
  EXPECT_EQ(line.steps[2].kind, "div");
  // Without a count the day's amount is a single dose, and the division by 1 is still written as a
  // step.
  Regimen one = regimenJson(R"({"mg_per_kg_day": 7.5})");
  DoseLine once = computeDrugDose(ORAL, one, P(nullopt, 10.5));
  EXPECT_EQ(once.steps[1].label, "× 7.5 mg/kg/일");
  EXPECT_EQ(once.steps[2].label, "÷ 1일 1회");
  EXPECT_EQ(once.mgPerDose, (Pair{78.8, 78.8}));  // 78.75 on the 0.1 mg grid
}

// Amounts go to the nearest 0.1 mg, but 0.0041 is kept and does not vanish to 0. A limit works on
// each end of a range: 2000 / 3 = 666.7 lowers 1000 and leaves 500, while 400 pulls both ends
// down. Meeting a limit exactly is no cut. A limit per kg is skipped when the weight is unknown;
// at 40 kg it allows 40 × 40 / 4 = 400.
TEST(Dose, MilligramGridAndCapsOnFixedDoses) {
  struct { const char* regimen; DosePatient pt; Pair mg; bool capped; const char* reason; } cases[] = {
      {R"({"mg_per_dose": [0.0041, 0.0082]})", P(240, 70), {0.0041, 0.0082}, false, nullptr},
      {R"({"mg_per_dose": 187.46})", P(240, 70), {187.5, 187.5}, false, nullptr},
      {R"({"mg_per_dose": [500, 1000], "times_per_day": 3, "max_mg_per_day": 2000})", P(240, 70), {500, 666.7}, true,
       "상한 적용 (1일 최대 2000 mg)"},
      {R"({"mg_per_dose": [500, 1000], "max_mg_per_dose": 1000})", P(240, 70), {500, 1000}, false, nullptr},
      {R"({"mg_per_dose": [500, 1000], "max_mg_per_dose": 400})", P(240, 70), {400, 400}, true, "상한 적용 (1회 최대 400 mg)"},
      {R"({"mg_per_dose": 500, "max_mg_per_kg_day": 40, "times_per_day": 4})", P(nullopt, nullopt), {500, 500}, false, nullptr},
      {R"({"mg_per_dose": 500, "max_mg_per_kg_day": 40, "times_per_day": 4})", P(nullopt, 40), {400, 400}, true,
       "상한 적용 (1일 최대 40 mg/kg)"},
      {R"({"mg_per_dose": 400, "max_mg_per_dose": 400, "max_mg_per_day": 400})", P(240, 70), {400, 400}, false, nullptr},
      {R"({"mg_per_dose": 500, "max_mg_per_dose": 300, "max_mg_per_day": 300})", P(240, 70), {300, 300}, true,
       "상한 적용 (1회 최대 300 mg)"},  // equal candidates: the per-dose maximum names the cut
  };
  for (auto& c : cases) {
    DoseLine line = computeDrugDose(ORAL, regimenJson(c.regimen), c.pt);
    EXPECT_FALSE(line.blocked) << c.regimen;
    EXPECT_EQ(line.mgPerDose, c.mg) << c.regimen;
    EXPECT_EQ(line.capped, c.capped) << c.regimen;
    // A null reason in the table requires an absent one, not an empty text.
    EXPECT_EQ(line.capReason, c.reason ? std::optional<std::string>(c.reason) : nullopt) << c.regimen;
    // Fixed doses show no arithmetic, even when a limit has cut them.
    EXPECT_TRUE(line.steps.empty());
  }
}

// The daily count is derived from 24 hours, and the ends swap: every 6 to 8 hours gives 24 / 8 = 3
// to 24 / 6 = 4 doses. An interval longer than a day still counts as 1, with the real interval
// kept beside it. With neither count nor interval, both stay empty.
TEST(Dose, IntervalOnlyRegimens) {
  struct { const char* regimen; std::optional<Pair> times, interval; } cases[] = {
      {R"({"mg_per_dose": 500, "interval_h": [6, 8], "max_times_per_day": 4})", Pair{3, 4}, Pair{6, 8}},
      {R"({"mg_per_dose": 500, "interval_h": 48})", Pair{1, 1}, Pair{48, 48}},
      {R"({"mg_per_dose": 500, "interval_h": 168})", Pair{1, 1}, Pair{168, 168}},
      {R"({"fixed": {"amount": "1회 1앰플"}, "interval_h": [4, 6]})", Pair{4, 6}, Pair{4, 6}},
      {R"({"mg_per_dose": 500})", nullopt, nullopt},
  };
  for (auto& c : cases) {
    DoseLine line = computeDrugDose(ORAL, regimenJson(c.regimen), P(240, 70));
    EXPECT_EQ(line.timesPerDay, c.times) << c.regimen;
    EXPECT_EQ(line.intervalH, c.interval) << c.regimen;
  }
}

TEST(Dose, AgeBandsAreUsedUnchanged) {
  // The maximum of 1 mg is there to be ignored, since band amounts pass without cap or grid. The
  // duration comes from the regimen because the bands have none.
  Regimen r = regimenJson(R"({"age_bands": [
      {"label": "2~5세", "min_months": 24, "max_months": 71, "mg_per_dose": 2.5, "times_per_day": 3},
      {"label": "6세 이상", "min_months": 72, "max_months": null, "mg_per_dose": 5, "times_per_day": 2},
      {"label": "12세 이상", "min_months": 144, "mg_per_dose": [10.04, 20], "times_per_day": [1, 2]}],
      "duration_days": 5, "max_mg_per_dose": 1})");
  // Adult defaults choose the band that starts at 144 months, although the one from 72 months has
  // no upper limit either.
  DoseLine adultDefault = computeDrugDose(ORAL, r, P(nullopt, nullopt, true));
  EXPECT_EQ(adultDefault.bandLabel, "12세 이상");
  EXPECT_EQ(adultDefault.mgPerDose, (Pair{10.04, 20}));  // no grid, no caps
  EXPECT_FALSE(adultDefault.capped);
  EXPECT_EQ(adultDefault.timesPerDay, (Pair{1, 2}));
  EXPECT_EQ(adultDefault.durationDays, (Pair{5, 5}));
  DoseLine kid = computeDrugDose(ORAL, r, P(30, nullopt));
  EXPECT_EQ(kid.bandLabel, "2~5세");
  EXPECT_EQ(kid.mgPerDose, (Pair{2.5, 2.5}));
  EXPECT_TRUE(kid.steps.empty());
  EXPECT_EQ(computeDrugDose(ORAL, r, P(100, nullopt)).bandLabel, "6세 이상");

  // A band includes its lower bound and excludes its upper one, so 15 kg and 30 kg each fit a
  // single band.
  Regimen kg = regimenJson(R"({"age_bands": [
      {"label": "15 kg 미만", "max_kg": 15, "mg_per_dose": 100},
      {"label": "15~30 kg", "min_kg": 15, "max_kg": 30, "mg_per_dose": 200},
      {"label": "30 kg 이상", "min_kg": 30, "mg_per_dose": 400}]})");
  struct { DosePatient pt; const char* label; } cases[] = {
      {P(nullopt, 14.9), "15 kg 미만"}, {P(nullopt, 15), "15~30 kg"}, {P(nullopt, 30), "30 kg 이상"},
      {P(36, nullopt), "15 kg 미만"},  // estimated 14 kg
      {P(48, nullopt), "15~30 kg"},    // estimated 16 kg
  };
  for (auto& c : cases) EXPECT_EQ(computeDrugDose(ORAL, kg, c.pt).bandLabel, c.label);
}

// The label's amount is written as text. Halves become fractions, Korean units follow directly and
// mL or g after a space, and a range names its unit once at the end. The note joins the daily
// maximum, the shortest interval and the highest count, and leaves out those the band lacks.
TEST(Dose, AmountBandsWriteTheLabelAmount) {
  Drug combo = drugJson(R"({"id": "combo_cold", "route": "PO"})");
  struct { const char* band; const char* amount; const char* note; } cases[] = {
      {R"({"label": "a", "amount": 0.5, "unit": "정"})", "1/2정", nullptr},
      {R"({"label": "a", "amount": 1.5, "unit": "포"})", "1과 1/2포", nullptr},
      {R"({"label": "a", "amount": 13, "unit": "mL"})", "13 mL", nullptr},
      {R"({"label": "a", "amount": [5, 10], "unit": "mL"})", "5~10 mL", nullptr},
      {R"({"label": "a", "amount": [0.5, 1], "unit": "정"})", "1/2~1정", nullptr},
      {R"({"label": "a", "amount": [1, 1.5], "unit": "g"})", "1~1과 1/2 g", nullptr},
      {R"({"label": "a", "amount": 2, "unit": "캡슐", "max_amount_per_day": 6, "interval_h_min": 4, "max_times_per_day": 3})",
       "2캡슐", "1일 최대 6캡슐 · 4시간 이상 간격 · 하루 3회까지"},
      {R"({"label": "a", "amount": 10, "unit": "mL", "max_amount_per_day": 40})", "10 mL", "1일 최대 40 mL"},
  };
  for (auto& c : cases) {
    // Duration and timing stand on the regimen, outside the band, and must still reach the line.
    Regimen r = regimenJson(std::string(R"({"duration_days": 3, "timing": "식후", "amount_bands": [)") + c.band + "]}");
    DoseLine line = computeDrugDose(combo, r, P(240, 70));
    EXPECT_EQ(line.fixedAmount, c.amount) << c.band;
    EXPECT_EQ(line.amountNote, c.note ? std::optional<std::string>(c.note) : nullopt) << c.band;
    // The zeros do not mean that nothing is given: the amount stands in fixedAmount.
    EXPECT_EQ(line.mgPerDose, (Pair{0, 0}));
    EXPECT_EQ(line.bandLabel, "a");
    EXPECT_EQ(line.durationDays, (Pair{3, 3}));
    EXPECT_EQ(line.timing, "식후");
  }
  // Neither band sets an age, so both fit. The first is used, and the interval of the second must
  // not leak into the line.
  Regimen t = regimenJson(R"({"amount_bands": [{"label": "b", "amount": 1, "unit": "정", "times_per_day": 3}, {"label": "c", "amount": 1, "unit": "정", "interval_h": [4, 6]}]})");
  EXPECT_EQ(computeDrugDose(combo, t, P(240, 70)).timesPerDay, (Pair{3, 3}));
  EXPECT_FALSE(computeDrugDose(combo, t, P(240, 70)).intervalH);
}

TEST(Dose, FixedTextAndFluidVolume) {
  // A fixed text depends on neither age nor weight, so a patient without data is not blocked.
  DoseLine drops = computeDrugDose(ORAL, regimenJson(R"({"fixed": {"amount": "1회 1~2방울"}, "times_per_day": 4, "duration_days": 7})"), P(nullopt, nullopt));
  EXPECT_EQ(drops.fixedAmount, "1회 1~2방울");
  EXPECT_EQ(drops.timesPerDay, (Pair{4, 4}));
  EXPECT_EQ(drops.durationDays, (Pair{7, 7}));
  EXPECT_FALSE(drops.blocked);

  // For 12.25 kg this is 122.5 to 245 mL, brought to whole millilitres. The dose is a volume, so
  // the milligrams stay 0.
  Regimen bolus = regimenJson(R"({"ml_per_kg": [10, 20], "over_hours": 1})");
  DoseLine fluid = computeDrugDose(INJ, bolus, P(nullopt, 12.25));
  EXPECT_EQ(fluid.mlTotal, (Pair{123, 245}));  // 122.5 -> 123 (halves up)
  EXPECT_EQ(fluid.overHours, 1);
  EXPECT_EQ(fluid.mgPerDose, (Pair{0, 0}));
  EXPECT_TRUE(fluid.steps.empty());
}

TEST(Dose, ProductAmounts) {
  // 149.3 / 150 is 0.995: as the upper end of a range it is written 0.99, but the same dose alone
  // is written 1. 140 / 150 gives 0.93.
  Product cap150 = productJson(R"({"name": "캡슐150밀리그램", "unit_mg": 150})");
  DoseLine range = computeDrugDose(ORAL, regimenJson(R"({"mg_per_dose": [140, 149.3]})"), P(240, 70), &cap150);
  EXPECT_EQ(range.tabletsPerDose, (Pair{0.93, 0.99}));  // not [0.93, 1]
  DoseLine single = computeDrugDose(ORAL, regimenJson(R"({"mg_per_dose": 149.3})"), P(240, 70), &cap150);
  EXPECT_EQ(single.tabletsPerDose, (Pair{1, 1}));

  // The same product serves both routes below, so the difference between 0.45 and 0.5 mL comes
  // from the drug's route.
  Product injLiquid = productJson(R"({"name": "주사", "mg_per_ml": 10})");
  DoseLine inj = computeDrugDose(INJ, regimenJson(R"({"mg_per_dose": 4.5})"), P(240, 70), &injLiquid);
  EXPECT_EQ(inj.mlPerDose, (Pair{0.45, 0.45}));
  EXPECT_EQ(inj.mlRaw, (Pair{0.45, 0.45}));
  DoseLine oral = computeDrugDose(ORAL, regimenJson(R"({"mg_per_dose": 4.5})"), P(240, 70), &injLiquid);
  EXPECT_EQ(oral.mlPerDose, (Pair{0.5, 0.5}));

  // A real division: 7.5 mg of 2 mg/mL is 3.75 mL, 3.7 on the injection grid.
  Product two = productJson(R"({"name": "주사", "mg_per_ml": 2})");
  DoseLine drawn = computeDrugDose(INJ, regimenJson(R"({"mg_per_dose": [5, 7.5]})"), P(240, 70), &two);
  EXPECT_EQ(drawn.mlPerDose, (Pair{2.5, 3.7}));

  // 166.7 / 100 = 1.667 g, written 1.67. A unit strength of 0 counts as none, so no tablet count
  // appears.
  Product granule = productJson(R"({"name": "과립", "mg_per_g": 100, "unit_mg": 0})");
  DoseLine g = computeDrugDose(ORAL, regimenJson(R"({"mg_per_dose": 166.7})"), P(240, 70), &granule);
  EXPECT_EQ(g.gPerDose, (Pair{1.67, 1.67}));
  EXPECT_FALSE(g.tabletsPerDose);
  EXPECT_FALSE(g.mlPerDose);

  // Strengths of 0 must give no amount at all, never a division by zero.
  Product zero = productJson(R"({"name": "?", "mg_per_ml": 0, "unit_mg": 0})");
  DoseLine none = computeDrugDose(ORAL, regimenJson(R"({"mg_per_dose": 100})"), P(240, 70), &zero);
  EXPECT_FALSE(none.mlPerDose);
  EXPECT_FALSE(none.tabletsPerDose);
  DoseLine noProduct = computeDrugDose(ORAL, regimenJson(R"({"mg_per_dose": 100})"), P(240, 70));
  EXPECT_FALSE(noProduct.mlRaw);
}

TEST(Dose, LiquidStepOnPerKilogramLines) {
  Product syrup = productJson(R"({"name": "시럽", "mg_per_ml": 20})");
  // 10 × 16.7 = 167 mg, and 167 / 20 = 8.35 mL. The step shows the exact quotient, mlPerDose the
  // rounded amount.
  DoseLine line = computeDrugDose(ORAL, regimenJson(IBUPROFEN), P(48, 16.7), &syrup);
  EXPECT_EQ(line.mgPerDose, (Pair{167, 167}));
  EXPECT_EQ(line.mlPerDose, (Pair{8.4, 8.4}));  // 8.35 to the nearest 0.1
  ASSERT_EQ(line.steps.size(), 3u);
  EXPECT_EQ(line.steps[2].label, "÷ 20 mg/mL");
  EXPECT_EQ(line.steps[2].value, (Pair{8.35, 8.35}));
  EXPECT_EQ(line.steps[2].unit, "mL");
  Product injLiquid = productJson(R"({"name": "주사", "mg_per_ml": 0.4})");
  DoseLine inj = computeDrugDose(INJ, regimenJson(R"({"mg_per_kg_dose": 0.1})"), P(nullopt, 18), &injLiquid);
  EXPECT_EQ(inj.mgPerDose, (Pair{1.8, 1.8}));
  EXPECT_EQ(inj.mlPerDose, (Pair{4.5, 4.5}));  // 1.8 / 0.4 = 4.499999999999999 cleaned to 4.5
  EXPECT_EQ(inj.steps.back().label, "÷ 0.4 mg/mL");
}

TEST(Dose, FirstDose) {
  Product tab500 = productJson(R"({"name": "정500밀리그램", "unit_mg": 500})");
  // first_dose is in mg and gets its own tablet count: 500 mg is one tablet, the regular 250 mg a
  // half. Both stay under 1250 mg a day.
  DoseLine line = computeDrugDose(ORAL, regimenJson(R"({"mg_per_dose": 250, "first_dose": 500, "times_per_day": 1, "max_mg_per_day": 1250})"),
                                  P(240, 70), &tab500);
  ASSERT_TRUE(line.first);
  EXPECT_EQ(line.first->mgPerDose, (Pair{500, 500}));
  EXPECT_FALSE(line.first->capped);
  EXPECT_EQ(line.first->tabletsPerDose, (Pair{1, 1}));
  EXPECT_EQ(line.tabletsPerDose, (Pair{0.5, 0.5}));

  // 800 mg is cut to the maximum of 600, which the regular 300 mg does not reach.
  DoseLine capped = computeDrugDose(ORAL, regimenJson(R"({"mg_per_dose": 300, "first_dose": 800, "max_mg_per_dose": 600})"), P(240, 70));
  ASSERT_TRUE(capped.first);
  EXPECT_EQ(capped.first->mgPerDose, (Pair{600, 600}));
  EXPECT_TRUE(capped.first->capped);
  // The first dose is held to the whole daily maximum, not the maximum over the times.
  DoseLine daily = computeDrugDose(ORAL, regimenJson(R"({"mg_per_kg_dose": 10, "first_dose": 400, "times_per_day": 4, "max_mg_per_kg_day": 20})"),
                                   P(nullopt, 15));
  // 20 × 15 = 300 mg is allowed in a day. The regular 150 mg is cut to 300 / 4 = 75, the first
  // dose of 400 to the full 300.
  EXPECT_EQ(daily.mgPerDose, (Pair{75, 75}));
  EXPECT_EQ(daily.first->mgPerDose, (Pair{300, 300}));
  EXPECT_TRUE(daily.first->capped);
  // No first dose on fixed texts, fluid volumes or blocked lines.
  EXPECT_FALSE(computeDrugDose(ORAL, regimenJson(R"({"fixed": {"amount": "x"}, "first_dose": 5})"), P(240, 70)).first);
  // With neither weight nor age the dose per kg is blocked, and the first dose goes with it
  // although it is a plain number.
  EXPECT_FALSE(computeDrugDose(ORAL, regimenJson(R"({"mg_per_kg_dose": 1, "first_dose": 5})"), P(nullopt, nullopt)).first);
}

TEST(Dose, RepeatAndTimingOnlyOnComputedLines) {
  // The minimum of 144 months is what blocks the second patient, aged 100 months. Timing and
  // repetition mean nothing without a dose, so the blocked line drops both.
  Regimen r = regimenJson(R"({"mg_per_dose": 150, "repeat_after_days": 7, "timing": "공복", "min_age_months": 144})");
  DoseLine ok = computeDrugDose(ORAL, r, P(240, 70));
  EXPECT_EQ(ok.repeatAfterDays, 7);
  EXPECT_EQ(ok.timing, "공복");
  DoseLine blocked = computeDrugDose(ORAL, r, P(100, 30));
  EXPECT_TRUE(blocked.blocked);
  EXPECT_FALSE(blocked.repeatAfterDays);
  EXPECT_FALSE(blocked.timing);
}
