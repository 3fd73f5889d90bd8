// Rounding grids: every boundary of every grid, with values that come out of real divisions.
#include "lib/calc/round.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace tivra;

// Double results are compared exactly, so each must be the very double its decimal literal gives.
// Counting in whole thousandths makes that possible: 0.1 + 0.2 is 0.30000000000000004, becomes
// 300, and 300 turned back is 0.3.
TEST(Round, ThousandthsRemoveBinaryNoise) {
  EXPECT_EQ(toMilli(0.01 * 17.5), 175);  // 0.17500000000000002
  EXPECT_EQ(toMilli(26.249999999999996), 26250);
  EXPECT_EQ(toMilli(0.0005), 1);  // halves up
  // A half moves toward positive infinity, so minus half a thousandth ends at 0 and not at -1.
  EXPECT_EQ(toMilli(-0.0005), 0);
  EXPECT_EQ(atMilli(0.1 + 0.2), 0.3);
  EXPECT_EQ(fromMilli(175), 0.175);
  EXPECT_EQ(toMilli(NAN), 0);
}

// A dose is first cleaned to thousandths and then cut down to its grid, not rounded to nearest.
// 0.7 * 0.1 is 0.06999999999999999: cleaned, it is 70 thousandths and stays 0.07, while cutting it
// directly on the 0.01 grid would give 0.06.
TEST(Round, RoundDoseGrids) {
  const auto inj = RoundKind::injMl, syr = RoundKind::syrupMl, gran = RoundKind::granuleG, mlh = RoundKind::mlh;
  struct { double in; RoundKind k; double out; } cases[] = {
      // injection: 0.01 below 1 mL, 0.1 below 20 mL, 1 mL from 20 mL
      {0.175, inj, 0.17}, {0.01 * 17.5, inj, 0.17}, {0.456, inj, 0.45}, {0.999, inj, 0.99}, {1.0, inj, 1},
      {1.05, inj, 1}, {19.99, inj, 19.9}, {20, inj, 20}, {20.7, inj, 20}, {0.7 * 0.1, inj, 0.07},
      {0.18 / 0.1, inj, 1.8}, {1.4 / 0.2, inj, 7}, {0.3 / 0.1, inj, 3}, {7.5 / 2, inj, 3.7}, {0.0099, inj, 0.01}, {0.0094, inj, 0},
      {0.9996, inj, 1},  // cleaned to 1.000 before the step is chosen
      // syrup: 0.1 below 5 mL, 0.5 from 5 mL
      {4.99, syr, 4.9}, {4.9996, syr, 5}, {4.9994, syr, 4.9}, {4.96, syr, 4.9}, {5, syr, 5}, {5.4, syr, 5},
      {5.5, syr, 5.5}, {7.3, syr, 7}, {160.0 / 24, syr, 6.5}, {250 / (250.0 / 5), syr, 5}, {0.05, syr, 0},
      // granules and pump rates: 0.1 everywhere
      {0.19, gran, 0.1}, {2.25, gran, 2.2}, {26.25, mlh, 26.2}, {0.05, mlh, 0}, {123.456, mlh, 123.4},
      // not a positive finite number
      {0, inj, 0}, {-1, mlh, 0}, {NAN, syr, 0}, {INFINITY, inj, 0},
  };
  for (auto& c : cases) EXPECT_EQ(roundDose(c.in, c.k), c.out) << c.in << " kind " << int(c.k);
}

// Cutting before rounding changes the grid as well as the value: 7.3 held to 4.96 falls under 5
// mL, takes the 0.1 step and gives 4.9, where the 0.5 step would give 4.5.
TEST(Round, RoundDoseCutsAtMaxFirst) {
  EXPECT_EQ(roundDose(25, RoundKind::injMl, 20), 20);
  EXPECT_EQ(roundDose(25, RoundKind::injMl, 0), 25);  // 0 is no maximum
  EXPECT_EQ(roundDose(25.5, RoundKind::injMl, -3), 25);     // neither is a negative one
  EXPECT_EQ(roundDose(7.3, RoundKind::syrupMl, 4.96), 4.9); // the step follows the cut value
  EXPECT_EQ(roundDose(3, RoundKind::injMl, 20), 3);
}

// Volume and step are both counted in thousandths. A boundary belongs to the coarser side: 999
// steps by 10, 1000 already by 100.
TEST(Round, StepTable) {
  struct { RoundKind k; long long milli, step; } cases[] = {
      {RoundKind::injMl, 999, 10}, {RoundKind::injMl, 1000, 100}, {RoundKind::injMl, 19999, 100},
      {RoundKind::injMl, 20000, 1000}, {RoundKind::syrupMl, 4999, 100}, {RoundKind::syrupMl, 5000, 500},
      {RoundKind::granuleG, 99999, 100}, {RoundKind::mlh, 1, 100},
  };
  for (auto& c : cases) EXPECT_EQ(roundStepMilli(c.k, c.milli), c.step) << c.milli;
}

TEST(Round, PracticalAndDilutedMillilitres) {
  EXPECT_EQ(syrupMl(7.3), 7);
  // Two arguments are the ends of a range, and their middle goes on the injection grid.
  EXPECT_EQ(injPracticalMl(0.4, 0.6), 0.5);
  EXPECT_EQ(injPracticalMl(2.5, 3.75), 3.1);  // middle 3.125
  EXPECT_EQ(injPracticalMl(0.456), 0.45);
  // The arguments are the amount, the stock strength and the diluted strength: 0.18 / 1 gives the
  // stock volume, 0.18 / 0.1 the diluted one.
  auto d = dilutedAndStockMl(0.18, 1, 0.1);  // 18 kg arrest epinephrine
  EXPECT_EQ(d.dilMl, 1.8);
  EXPECT_EQ(d.stockMl, 0.18);
  // A stock strength of 0 gives a stock volume of 0 in place of a division by zero, and the
  // diluted volume is still worked out.
  auto z = dilutedAndStockMl(1, 0, 0.1);
  EXPECT_EQ(z.stockMl, 0);
  EXPECT_EQ(z.dilMl, 10);
}

TEST(Round, ContainersRoundUp) {
  EXPECT_EQ(unitsNeeded(2, 1), 2);
  EXPECT_EQ(unitsNeeded(2.001, 1), 3);
  EXPECT_EQ(unitsNeeded(1.2, 1), 2);
  EXPECT_EQ(unitsNeeded(0.3 / 0.1, 1), 3);  // 2.9999999999999996 is three containers, not four
  EXPECT_EQ(unitsNeeded(0, 1), 0);
  EXPECT_EQ(unitsNeeded(1, -2), 0);
  // 0.0001 becomes 0 thousandths, so it counts as no usable size, like the -2 above.
  EXPECT_EQ(unitsNeeded(1, 0.0001), 0);  // below a thousandth per unit
  // Less than one full container shows no count at all, while exactly one shows 1.
  EXPECT_EQ(containerCountShown(0.4, 2), std::nullopt);
  EXPECT_EQ(containerCountShown(2, 2), 1);
  EXPECT_EQ(containerCountShown(4.1, 2), 3);
  EXPECT_EQ(containerCountShown(3, 0), std::nullopt);

  std::vector<Container> amps{{2, "앰플"}, {5, "앰플"}, {10, "바이알"}};
  // 7 mL takes the 5 mL size, the biggest here that the volume reaches, and 7 / 5 rounds up to 2.
  auto c = containerFor(7, amps);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->ml, 5);
  EXPECT_EQ(c->unit, "앰플");
  EXPECT_EQ(c->n, 2);
  EXPECT_EQ(containerFor(1, {{2, "앰플"}}), std::nullopt);
  EXPECT_EQ(containerFor(0, amps), std::nullopt);
  auto ten = containerFor(10, amps);
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->unit, "바이알");
  EXPECT_EQ(ten->n, 1);
  auto skip = containerFor(3, {{0, "병"}, {2, "앰플"}});
  ASSERT_TRUE(skip);
  EXPECT_EQ(skip->ml, 2);
  EXPECT_EQ(skip->n, 2);
}

TEST(Round, DailySplitAndInterval) {
  EXPECT_EQ(splitDaily({60, 90}, 4), (Pair{15, 22.5}));
  EXPECT_EQ(splitDaily({100, 100}, 3), (Pair{33.333, 33.333}));
  EXPECT_EQ(splitDaily({0.0005 * 3, 0.0005 * 3}, 3), (Pair{0.001, 0.001}));  // 1.5 thousandths / 3 -> 0.5 -> up
  // A split count that is not a whole positive number leaves the daily amount as it was.
  EXPECT_EQ(splitDaily({60, 90}, 2.5), (Pair{60, 90}));
  EXPECT_EQ(splitDaily({60, 90}, 0), (Pair{60, 90}));
  // Both the count and 24 divided by it must be whole: 5 would give 4.8 hours, and 1.5 is refused
  // although 24 / 1.5 is 16.
  struct { double n; std::optional<double> h; } cases[] = {
      {1, 24}, {2, 12}, {3, 8}, {4, 6}, {6, 4}, {5, std::nullopt}, {0, std::nullopt}, {1.5, std::nullopt},
      {24, 1}, {48, std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(intervalOfDaily(c.n), c.h) << c.n;
  EXPECT_EQ(mcgMinToMgH(5), 0.3);
  EXPECT_EQ(mcgMinToMgH(0.1 * 3), 0.018);
}

TEST(Round, CleanAndDisplayValues) {
  EXPECT_EQ(cleanFloat(5.3999999999999995), 5.4);
  EXPECT_EQ(cleanFloat(0.0045), 0.0045);
  EXPECT_EQ(cleanFloat(0.1 + 0.2), 0.3);
  EXPECT_EQ(cleanFloat(123456.789012345), 123456.789012);
  EXPECT_TRUE(std::isnan(cleanFloat(NAN)));
  // whole numbers: as they are up to twelve digits, rounded to twelve beyond; -0 becomes 0
  for (auto [in, out] : {std::pair{10132.0, 10132.0}, {-7.0, -7.0}, {999999999999.0, 999999999999.0},
                         {-999999999999.0, -999999999999.0}, {1234567890123.0, 1234567890120.0}, {1e12, 1e12}})
    EXPECT_EQ(cleanFloat(in), out) << in;
  // -0.0 equals 0.0, so an equality check could not tell them apart; the sign bit can.
  EXPECT_FALSE(std::signbit(cleanFloat(-0.0)));
  // By size, the cases from 0.01 up keep three significant digits, 1234.5 becoming 1230, and the
  // nonzero ones below keep two. NaN shows as 0, while cleanFloat passes it through.
  struct { double in; double out; } cases[] = {
      {0.00333, 0.0033}, {0.00988, 0.0099}, {123.456, 123}, {0.0049999, 0.005}, {1234.5, 1230},
      {0, 0}, {NAN, 0}, {-0.0456, -0.0456}, {1.0 / 3, 0.333},
  };
  for (auto& c : cases) EXPECT_EQ(displayValue(c.in), c.out) << c.in;
  EXPECT_EQ(displayValue(1.0 / 3, 2), 0.33);
}

// Milligrams go to the nearest step, and the step shrinks with the amount: 0.1 from 10, 0.01 from
// 1, 0.001 from 0.1 and 0.0001 below that.
TEST(Round, MilligramGrid) {
  struct { double in; double out; } cases[] = {
      {187.46, 187.5}, {10, 10}, {10.04, 10}, {10.05, 10.1}, {9.996, 10}, {9.994, 9.99}, {1, 1},
      {1.005, 1},  // 1.005 is stored just below its decimal
      {0.99951, 1}, {0.9994, 0.999}, {0.12345, 0.123}, {0.1, 0.1}, {0.09996, 0.1},
      {0.25, 0.25}, {0.025, 0.025}, {0.0025, 0.0025}, {0.00004, 0}, {0.00005, 0.0001},
      {16 * 10.0, 160}, {70 * 0.15, 10.5}, {0.0041 * 1000, 4.1}, {1.4 / 0.2, 7},
  };
  for (auto& c : cases) EXPECT_EQ(roundMg(c.in), c.out) << c.in;
  EXPECT_EQ(round1(0.45), 0.5);
  EXPECT_EQ(round1(4.35), 4.4);
  EXPECT_EQ(round2(1.0 / 3), 0.33);
  EXPECT_EQ(round2(0.995), 1);
  struct { double in; double out; } smarts[] = {{123.456, 123}, {100, 100}, {99.96, 100}, {12.34, 12.3}, {10, 10}, {9.996, 10}, {1.234, 1.23}};
  for (auto& c : smarts) EXPECT_EQ(smart(c.in), c.out) << c.in;
}
