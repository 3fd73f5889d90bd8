/*
 * Checks the conversions between a dose written per minute or hour, the amount per hour and the
 * pump rate in mL/h. amountPerHour normalises the unit, and the infusion functions combine such an
 * amount with a concentration, in both directions. rateToMlh and perMlhDose do the same for
 * another set of unit spellings. A missing weight or an unknown unit gives an empty optional, so
 * that it can't be mistaken for a rate of zero.
 */
#include "lib/calc/rates.h"

#include <gtest/gtest.h>

using namespace tivra;

// Results are in mg, or in units for the U doses: 5 mcg × 70 kg × 60 min / 1000 = 21 mg/h. A
// weight of 0 counts as missing.
TEST(Rates, AmountPerHourByCalculatorUnit) {
  struct { double dose; const char* unit; std::optional<double> kg; std::optional<double> out; } cases[] = {
      {5, "mcg/kg/min", 70, 21},      {10, "mcg/min", std::nullopt, 0.6}, {2, "mg/min", std::nullopt, 120},
      {3, "mg/h", std::nullopt, 3},   {0.5, "mg/kg/h", 20, 10},          {10, "mcg/kg/h", 50, 0.5},
      {500, "mcg/h", std::nullopt, 0.5}, {1.5, "g/h", std::nullopt, 1500}, {0.04, "U/min", std::nullopt, 2.4},
      {6, "U/h", std::nullopt, 6},     {0.1, "U/kg/h", 60, 6},
      {5, "mcg/kg/min", std::nullopt, std::nullopt}, {5, "mcg/kg/min", 0, std::nullopt},
      {1, "mmol/h", std::nullopt, std::nullopt},
  };
  for (auto& c : cases) {
    auto got = amountPerHour(c.dose, c.unit, c.kg);
    // Presence is asserted first because the next line dereferences both optionals.
    ASSERT_EQ(got.has_value(), c.out.has_value()) << c.unit;
    if (got) EXPECT_NEAR(*got, *c.out, 1e-12) << c.unit;
  }
  EXPECT_TRUE(rateNeedsWeight("U/kg/h"));
  EXPECT_FALSE(rateNeedsWeight("mcg/min"));
  EXPECT_TRUE(rateIsUnits("U/min"));
  EXPECT_FALSE(rateIsUnits("mg/h"));
}

// 200 mg in 50 mL is 4 mg/mL, and 21 mg/h / 4 = 5.25 mL/h. The pump grid is 0.1 mL/h and rounding
// goes down, so the rate never exceeds the ordered dose.
TEST(Rates, InfusionRateFloorsOnThePumpGrid) {
  auto conc = mixConcentration(200, 50);
  EXPECT_EQ(conc, 4);
  EXPECT_EQ(infusionRate(5, "mcg/kg/min", *conc, 70), 5.2);  // 5.25 floored
  EXPECT_EQ(infusionRate(5, "mcg/kg/min", 0, 70), std::nullopt);
  EXPECT_EQ(infusionRate(5, "furlongs", 4, 70), std::nullopt);
  EXPECT_EQ(mixConcentration(0, 50), std::nullopt);
  EXPECT_EQ(mixConcentration(200, std::nullopt), std::nullopt);
  // The reverse path starts from the unrounded 5.25 mL/h; the floored 5.2 would not give back
  // exactly 5.
  EXPECT_EQ(infusionDoseFromRate(5.25, "mcg/kg/min", 4, 70), 5);
  EXPECT_EQ(infusionDoseFromRate(7, "mcg/min", 0.016, std::nullopt), 1.87);  // 1.8666… to 3 digits
  EXPECT_EQ(infusionDoseFromRate(-1, "mcg/min", 1, std::nullopt), std::nullopt);
  // A rate of zero is a real dose of zero, while a negative rate has no answer.
  EXPECT_EQ(infusionDoseFromRate(0, "mcg/min", 1, std::nullopt), 0);
  EXPECT_EQ(infusionConcMcgPerMl(4, 250), 16);
  // Unlike the functions above, a missing amount gives 0 here, not an empty optional.
  EXPECT_EQ(infusionConcMcgPerMl(std::nullopt, 250), 0);
}

// The concentration is in mg or units per mL. In the first row 0.05 × 20 × 60 / 1000 = 0.06 mg/h,
// divided by 0.12 gives 0.5 mL/h; one mL/h then carries 120 / 60 / 20 = 0.1 mcg/kg/min.
TEST(Rates, SheetRatesAndTheDoseOfOneMlPerHour) {
  struct { double dose; const char* unit; double c; std::optional<double> w; std::optional<double> mlh, per; } cases[] = {
      {0.05, "mcg/kg/min", 0.12, 20, 0.5, 0.1},  // 120 mcg/mL at 20 kg
      {5, "mcg/min", 0.016, std::nullopt, 18.7, 0.267},  // 18.75 floored
      {1, "mcg/kg/h", 0.01, 10, 1, 1},
      {0.1, "mg/kg/h", 1, 20, 2, 0.05},
      {0.1, "단위/kg/h", 1, 50, 5, 0.02},
      {0.04, "단위/min", 0.4, std::nullopt, 6, 0.0067},
      {0.5, "mU/kg/min", 0.2, 10, 1.5, 0.333},
      {4, "mg/h", 2, std::nullopt, 2, 2},
      {1, "mg/min", 4, std::nullopt, 15, 0.0667},
      {2, "mL/kg/h", 0, 15, std::nullopt, std::nullopt},  // a concentration is required by every unit
      {2, "mL/kg/h", 1, 15, 30, 0.0667},
      {1, "mcg/kg/min", 1, std::nullopt, std::nullopt, std::nullopt},  // no weight
      {1, "mmol/h", 1, 10, std::nullopt, std::nullopt},                // unknown unit: absent, never 0
  };
  for (auto& c : cases) {
    EXPECT_EQ(rateToMlh(c.dose, c.unit, c.c, c.w), c.mlh) << c.unit;
    EXPECT_EQ(perMlhDose(c.unit, c.c, c.w), c.per) << c.unit;
  }
}

// The answer is the longer of the base time and dose / maximum rate, rounded up to whole minutes:
// 1001 / 50 = 20.02 becomes 21. A maximum of 0 means no limit. Floating-point error in 0.3 * 3
// must not add a minute.
TEST(Rates, MinutesAtMaxRate) {
  struct { double dose, maxPerMin, base, out; } cases[] = {
      {1400, 50, 20, 28}, {1400, 50, 30, 30}, {1000, 50, 0, 20}, {1001, 50, 0, 21}, {0, 50, 15, 15},
      {1400, 0, 20, 20}, {0.3 * 3, 0.3, 0, 3},
  };
  for (auto& c : cases) EXPECT_EQ(minutesAtMaxRate(c.dose, c.maxPerMin, c.base), c.out) << c.dose;
  EXPECT_DOUBLE_EQ(daysToMonths(30.4375 * 3), 3);
}
