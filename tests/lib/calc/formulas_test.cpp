/*
 * Checks the bedside formulas for fluids, body weight, airway sizes, shock energy and the WHO
 * weight tables against hand-worked numbers. The tests call free functions directly and share no
 * state, so they can run in any order. Inputs sit mostly on the edges, such as 27 and 28 days or
 * 30 and 30.1 kg, because a changed comparison or rounding step shows up there first. Expected
 * values are compared exactly, so they hold the rounded result, not the raw one.
 */
#include <gtest/gtest.h>

#include "lib/calc/airway.h"
#include "lib/calc/bodyweight.h"
#include "lib/calc/energy.h"
#include "lib/calc/fluids.h"
#include "lib/calc/who_wfh.h"

using namespace tivra;

// Daily volume is 100 mL/kg for the first 10 kg, 50 for the next 10 and 20 beyond: 25 kg gives
// 1000 + 500 + 100 = 1600. The hourly figure is that over 24, to 0.1.
TEST(Fluids, MaintenanceForChildren) {
  EXPECT_EQ(hollidaySegarMlPerDay(25), 1600);
  EXPECT_EQ(hollidaySegarMlPerDay(10), 1000);
  EXPECT_EQ(hollidaySegarMlPerDay(20), 1500);
  auto m = maintenanceFluid(25);
  EXPECT_EQ(m.mlPerDay, (Pair{1600, 1600}));
  EXPECT_EQ(m.mlPerHour, (Pair{66.7, 66.7}));
  EXPECT_FALSE(m.warn.has_value());
  // Restriction turns the single figure into a range of 50 to 80 percent: 800 to 1280 of 1600.
  m = maintenanceFluid(25, {.restrict = true});
  EXPECT_EQ(m.mlPerDay, (Pair{800, 1280}));
  EXPECT_EQ(m.mlPerHour, (Pair{33.3, 53.3}));

  // The warning depends on the daily volume and the sex. 60 kg needs 2,300 mL, over the female
  // limit only; 44.9 kg needs 1,998 and stays silent; 85 kg needs 2,800 and passes the male limit
  // too. With no sex given, the lower limit triggers and the text quotes both.
  struct { double kg; const char* sex; const char* warn; } warns[] = {
      {60, nullptr, "24시간 여자 2,000 · 남자 2,500 mL 넘게 필요한 일은 드묾 (NICE NG29 1.4.1)"},
      {60, "F", "24시간 여자 2,000 mL 넘게 필요한 일은 드묾 (NICE NG29 1.4.1)"},
      {60, "M", nullptr},  // 2,300 is below the male limit
      {45, nullptr, "24시간 여자 2,000 · 남자 2,500 mL 넘게 필요한 일은 드묾 (NICE NG29 1.4.1)"},  // exactly 2,000
      {44.9, nullptr, nullptr},
      {85, "M", "24시간 남자 2,500 mL 넘게 필요한 일은 드묾 (NICE NG29 1.4.1)"},
  };
  for (auto& w : warns) {
    MaintenanceOptions o;
    if (w.sex) o.sex = w.sex;
    auto r = maintenanceFluid(w.kg, o);
    EXPECT_EQ(r.warn.has_value(), w.warn != nullptr) << w.kg;
    if (w.warn) EXPECT_EQ(*r.warn, w.warn);
  }
  // The age limit is exclusive: day 27 is blocked, day 28 is calculated.
  EXPECT_EQ(maintenanceFluid(3.5, {.ageDays = 27}).blocked, "28일 미만 신생아는 계산하지 않음 (NICE NG29 대상 밖)");
  EXPECT_FALSE(maintenanceFluid(3.5, {.ageDays = 28}).blocked.has_value());
  // A missing weight gives a prompt and zero volumes instead of a computed result.
  auto none = maintenanceFluid(0);
  EXPECT_EQ(none.blocked, "체중을 넣으세요");
  EXPECT_FALSE(none.adult);
  EXPECT_EQ(none.mlPerDay, (Pair{0, 0}));
}

// Adults get 25 to 30 mL/kg a day and 1 mmol/kg, so 70 kg gives 1750 to 2100 mL. The low option
// moves the range to 20 to 25 mL/kg.
TEST(Fluids, MaintenanceForAdults) {
  auto m = maintenanceFluid(70, {.adult = true});
  EXPECT_EQ(m.mlPerDay, (Pair{1750, 2100}));
  EXPECT_EQ(m.mlPerHour, (Pair{72.9, 87.5}));
  EXPECT_EQ(m.mmolPerDay, 70);
  EXPECT_FALSE(m.warn.has_value());
  m = maintenanceFluid(70.5, {.adult = true, .low = true});
  EXPECT_EQ(m.mlPerDay, (Pair{1410, 1763}));  // 1762.5 goes up
  EXPECT_EQ(m.mmolPerDay, 71);
}

// The bolus is 10 mL/kg rounded to a whole mL, so 182.5 becomes 183. Exactly 500 mL at 50 kg does
// not count as capped; 501 does.
TEST(Fluids, BolusAndPotassium) {
  EXPECT_EQ(fluidBolusMl(18.25).ml, 183);
  EXPECT_FALSE(fluidBolusMl(50).capped);
  EXPECT_EQ(fluidBolusMl(50).ml, 500);
  EXPECT_TRUE(fluidBolusMl(50.1).capped);
  EXPECT_EQ(fluidBolusMl(50.1).ml, 500);

  // Arguments are mEq/L and mL/h: 40 × 600 / 1000 = 24 an hour, 576 a day. Concentration, hourly
  // and daily limits are judged separately, and a value equal to its limit passes.
  auto k = kclMixCheck(40, 600);
  EXPECT_EQ(k.mEqPerHour, 24);
  EXPECT_EQ(k.mEqPerDay, 576);
  EXPECT_EQ(k.issues, (std::vector<std::string>{"시간당 24 mEq — 허가 20 mEq/h 이하",
                                                "24시간이면 576 mEq — 허가 1일 100 mEq 이하"}));
  k = kclMixCheck(60, 50);
  EXPECT_EQ(k.issues, (std::vector<std::string>{"농도 60 mEq/L — 허가 40 mEq/L 이하"}));
  k = kclMixCheck(40, 100);  // 4 mEq/h, 96 a day: nothing to report
  EXPECT_TRUE(k.issues.empty());
  // The limit is tested on the unrounded 40.04, although the message prints 40. The daily amount
  // comes from the rounded hourly one: 4.2 × 24 = 100.8, where 4.176 × 24 would print 100.
  k = kclMixCheck(40.04, 104.3);  // 4.176 → 4.2/h, 100.8 → 101 a day
  EXPECT_EQ(k.issues, (std::vector<std::string>{"농도 40 mEq/L — 허가 40 mEq/L 이하",
                                                "24시간이면 101 mEq — 허가 1일 100 mEq 이하"}));
}

// Total is mL per kg per percent burned: 2 × 70 × 20 = 2800. Half runs over 8 hours and half over
// 16, hence 175 and 87.5 mL/h.
TEST(Fluids, Burns) {
  auto b = burnFluid(70, 20, false);
  EXPECT_EQ(b.total, 2800);
  EXPECT_EQ(b.first8, 1400);
  EXPECT_EQ(b.rateFirst8, 175);
  EXPECT_EQ(b.rateNext16, 87.5);
  EXPECT_EQ(b.urineMlH, (Pair{35, 50}));
  EXPECT_FALSE(b.belowThreshold);
  EXPECT_TRUE(burnFluid(70, 19, false).belowThreshold);
  // 30 kg still counts as a child, with a factor of 3 and a lower burn threshold: 15 percent
  // passes here but would fall below the adult 20.
  b = burnFluid(30, 15, false);
  EXPECT_TRUE(b.child);
  EXPECT_EQ(b.mlPerKgPct, 3);
  EXPECT_EQ(b.total, 1350);
  EXPECT_EQ(b.first8, 675);
  EXPECT_EQ(b.next16, 675);
  EXPECT_EQ(b.urineMlH, (Pair{30, 30}));
  EXPECT_FALSE(b.belowThreshold);
  EXPECT_TRUE(burnFluid(30, 9, false).belowThreshold);
  // Just over 30 kg is no longer a child, and the third argument raises the factor from 2 to 4: 4
  // × 30.1 × 15 = 1806.
  b = burnFluid(30.1, 15, true);
  EXPECT_FALSE(b.child);
  EXPECT_EQ(b.mlPerKgPct, 4);
  EXPECT_EQ(b.total, 1806);
  EXPECT_EQ(b.urineMlH, (Pair{30.1, 45.2}));  // 45.15 goes up
  b = burnFluid(11, 13, false);  // odd total: 429 → 215 then 214
  EXPECT_EQ(b.first8, 215);
  EXPECT_EQ(b.next16, 214);
  EXPECT_EQ(b.rateFirst8, 26.9);
  EXPECT_EQ(b.rateNext16, 13.4);
}

// Ideal weight is 50 kg for men or 45.5 for women plus 2.3 per inch over 60 inches. Adjusted
// weight adds 40 percent of the excess: 65.9 + 0.4 × 54.1 = 87.5. A missing or zero measure gives
// no value.
TEST(BodyWeight, Formulas) {
  EXPECT_EQ(idealBodyWeightKg(170, std::string("M")), 65.9);
  EXPECT_EQ(idealBodyWeightKg(170, std::string("F")), 61.4);
  EXPECT_EQ(idealBodyWeightKg(150, std::string("M")), 50);  // below 152.4 cm: the base value
  EXPECT_EQ(idealBodyWeightKg(0, std::string("M")), std::nullopt);
  EXPECT_EQ(predictedBodyWeightKg(180, std::string("M")), 75);  // 27.6 cm = 10.87 in
  EXPECT_EQ(bmiOf(120, 170), 41.5);
  EXPECT_EQ(bmiOf(120, std::nullopt), std::nullopt);
  EXPECT_EQ(adjustedBodyWeightKg(120, 65.9), 87.5);
  EXPECT_EQ(tidalVolumeMl(65.9, 6), 395);
  EXPECT_EQ(tidalVolumeMl(0, 6), std::nullopt);
}

TEST(BodyWeight, DosingWeightRules) {
  std::vector<DosingWeightRule> rules = {{Bound{.ge = 40}, "adjbw"}, {Bound{.gt = 35}, "ibw"}};
  // BMI 41.5 satisfies both rules and the first one listed decides, so the stricter bound must
  // come first.
  auto d = pickDosingWeight(rules, 120, 170, std::string("M"));
  EXPECT_EQ(d.basis, "AdjBW");
  EXPECT_EQ(d.kg, 87.5);
  EXPECT_EQ(d.bmi, 41.5);
  EXPECT_EQ(d.ibw, 65.9);
  // A rule that applies but lacks the sex reports what it needs. Without a height there is no BMI,
  // so no rule applies and the actual weight is used without asking.
  EXPECT_EQ(pickDosingWeight(rules, 120, 170, std::nullopt).need, "sex");
  d = pickDosingWeight(rules, 120, std::nullopt, std::nullopt);
  EXPECT_EQ(d.basis, "TBW");
  EXPECT_EQ(d.kg, 120);
  d = pickDosingWeight(rules, 105, 170, std::string("F"));  // BMI 36.3: the IBW rule
  EXPECT_EQ(d.basis, "IBW");
  EXPECT_EQ(d.kg, 61.4);
  d = pickDosingWeight(rules, 70, 170, std::nullopt);  // BMI 24.2: no rule, no sex needed
  EXPECT_EQ(d.basis, "TBW");
  EXPECT_EQ(d.bmi, 24.2);
  EXPECT_FALSE(d.need.has_value());
  // 40.0 exactly after rounding to 0.1 meets "ge 40".
  EXPECT_EQ(pickDosingWeight(rules, 115.58, 170, std::string("M")).basis, "AdjBW");
}

TEST(Airway, TubesAndLimits) {
  // In these rows depth is three times the cuffed size, and the suction catheter is twice that
  // size, taken up to an even number: 3.5 gives 7, then 8. Ages below 0 or from 144 months have no
  // sizes.
  struct { double age; std::optional<double> cuffed, uncuffed, depth, suction; } ett[] = {
      {0, 3.0, 3.5, 9, 6},  {11.9, 3.0, 3.5, 9, 6}, {12, 3.5, 4.0, 10.5, 8}, {23, 3.5, 4.0, 10.5, 8},
      {30, 4.0, 4.5, 12, 8}, {96, 5.5, 6.0, 16.5, 12}, {143, 6.5, 7.0, 19.5, 14},
      {144, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {-1, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (auto& c : ett) {
    auto e = ettSizes(c.age);
    // A mismatch must end the test here, because the lines below dereference both optionals.
    ASSERT_EQ(e.has_value(), c.cuffed.has_value()) << c.age;
    if (!e) continue;
    EXPECT_EQ(e->cuffed, *c.cuffed) << c.age;
    EXPECT_EQ(e->uncuffed, *c.uncuffed) << c.age;
    EXPECT_EQ(e->cuffedDepth, *c.depth) << c.age;
    EXPECT_EQ(e->suctionFr, *c.suction) << c.age;
  }
  // Depth by age is years / 2 + 12 and exists only from 12 up to, but not including, 144 months.
  EXPECT_EQ(ettDepthByAge(11.9), std::nullopt);
  EXPECT_EQ(ettDepthByAge(12), 12.5);
  EXPECT_EQ(ettDepthByAge(143), 17.5);
  EXPECT_EQ(ettDepthByAge(144), std::nullopt);
  // Depth is 6 cm plus the weight in kg. Both 1 and 2 kg belong to the 3.0 tube.
  struct { double kg, size, depth; } neo[] = {{0.9, 2.5, 6.9}, {1, 3.0, 7}, {2, 3.0, 8}, {2.1, 3.5, 8.1}};
  for (auto& n : neo) {
    EXPECT_EQ(neonatalEtt(n.kg)->size, n.size);
    EXPECT_EQ(neonatalEtt(n.kg)->depth, n.depth);
  }
  EXPECT_FALSE(neonatalEtt(0).has_value());
  // From 12 months the limit is 70 plus twice the completed years, so 119 months counts as 9 years
  // and gives 88, not 89.8.
  struct { double age, sbp; } sbp[] = {{0, 60}, {0.9, 60}, {1, 70}, {11, 70}, {12, 72}, {119, 88}, {120, 90}};
  for (auto& s : sbp) EXPECT_EQ(hypotensionSbp(s.age), s.sbp) << s.age;
}

// The pickers take any row type with these bound fields, and an absent bound is open. An empty
// table gives a null pointer.
TEST(Airway, AgeAndWeightRows) {
  struct Row { std::optional<double> minMonths, maxMonths, maxKg; int id; };
  std::vector<Row> rows = {{std::nullopt, 12, 10, 1}, {12, 60, 20, 2}, {60, std::nullopt, std::nullopt, 3}};
  EXPECT_EQ(pickAgeRow(rows, 11.9)->id, 1);
  EXPECT_EQ(pickAgeRow(rows, 12)->id, 2);  // the upper bound is exclusive
  EXPECT_EQ(pickAgeRow(rows, 500)->id, 3);
  EXPECT_EQ(pickWeightRow(rows, 10)->id, 1);  // at most max_kg
  EXPECT_EQ(pickWeightRow(rows, 10.1)->id, 2);
  EXPECT_EQ(pickWeightRow(rows, 90)->id, 3);
  EXPECT_EQ(pickAgeRow(std::vector<Row>{}, 1), nullptr);
}

TEST(Energy, ShocksWithAndWithoutDeviceSteps) {
  std::vector<double> steps = {200, 10, 20, 30, 50, 70};  // sorted by the function
  // At 15 kg the second and third shocks both want 60 J, midway between 50 and 70: the second
  // takes the lower step, the third the higher. Without steps, 70 kg wants 280 J and stops at the
  // 200 J cap.
  struct { double kg; int shock; std::vector<double> steps; double out; } cases[] = {
      {15, 1, steps, 30}, {15, 2, steps, 50}, {15, 3, steps, 70}, {15, 1, {}, 30}, {15, 3, {}, 60},
      {20, 1, {}, 40},    {20, 3, {}, 80},    {70, 3, {}, 200},    {3.3, 1, {}, 6},  // 6.6 floored
      {12.5, 1, {20, 30}, 20},  // 25 is as close to 20 as to 30: the lower
      {2, 1, {10, 20}, 10},     // no step fits 4 × kg: the smallest
      {60, 3, {100, 150, 360}, 150},  // 240 J wanted, nothing between 240 and the cap 200: largest under cap
      {1, 3, {50, 100}, 50},          // none fits at all: the smallest
  };
  for (auto& c : cases)
    EXPECT_EQ(shockJoules(c.kg, c.shock, {2, 4}, 10, 200, c.steps), c.out) << c.kg << " #" << c.shock;
  // Synchronised cardioversion: 0.5 then 2 J/kg, at most 2 J/kg or 100 J.
  EXPECT_EQ(shockJoules(20, 1, {0.5, 2}, 2, 100), 10);
  EXPECT_EQ(shockJoules(20, 2, {0.5, 2}, 2, 100), 40);
  // Shocks past the end of the J/kg list reuse its last entry.
  EXPECT_EQ(shockJoules(20, 3, {0.5, 2}, 2, 100), 40);
  // These are 2 to 4 J/kg with a 10 J/kg maximum, and 0.5 to 1 J/kg with 2 for synchronised
  // shocks. Rounding is to the nearest joule here, whereas shockJoules rounds 6.6 down.
  auto p = pedsEnergyJ(17.5);
  EXPECT_EQ(p.defib, (Pair{35, 70}));
  EXPECT_EQ(p.max, 175);
  EXPECT_EQ(p.sync, (Pair{9, 18}));  // 8.75 and 17.5 go up
  EXPECT_EQ(p.syncMax, 35);
}

TEST(WhoWfh, Reader) {
  // Malformed rows are dropped one by one and a table that is not an array reads as empty, so one
  // bad entry does not lose the rest. Only text that is not a JSON object fails as a whole.
  auto w = readWhoWfh(R"({"_source": "WHO", "_schema": "x", "wfl_boys": [[45, 2.44], [45.1, 2.46], ["x", 1], [46]],
                          "wfl_girls": [[45, 2.46]], "wfh_boys": [[65, 7.43]], "wfh_girls": 3})");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->wflBoys, (std::vector<Pair>{{45, 2.44}, {45.1, 2.46}}));
  EXPECT_EQ(w->wflGirls.size(), 1u);
  EXPECT_EQ(w->wfhBoys, (std::vector<Pair>{{65, 7.43}}));
  EXPECT_TRUE(w->wfhGirls.empty());
  EXPECT_FALSE(readWhoWfh("[]").has_value());
  EXPECT_FALSE(readWhoWfh("{").has_value());
}
