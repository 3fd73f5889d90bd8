// Practical counts: usable steps, tolerances, the upper end of a range, whole units and single units.
#include "lib/pick/counts.h"

#include <gtest/gtest.h>

using namespace tivra;
using std::nullopt;

TEST(PickCounts, PracticalTabs) {
  const auto T = CountMode::tabs, W = CountMode::whole, S = CountMode::single;
  struct { double lo, hi; CountMode m; std::optional<double> t; } cases[] = {
      {1.9, 1.9, T, 2}, {1.8, 1.8, T, nullopt}, {0.26, 0.26, T, 0.25}, {0.72, 0.72, T, nullopt},
      {11.8, 11.8, T, 12}, {11.5, 11.5, T, nullopt}, {10.9, 10.9, T, 10}, {11, 11, T, 10},
      {0.48, 0.96, W, nullopt},  // 120~240 mg with 250 mg capsules: never above 0.96
      {0.5, 0.5, S, nullopt}, {1, 1, S, 1}, {1.05, 1.05, S, 1}, {1.4, 1.4, T, 1.5}, {1.4, 1.4, W, nullopt},
      {2.75, 2.75, T, 2.5}, {3.25, 3.25, T, 3}, {0.8, 1.6, T, 1}, {0.9, 2.1, T, 1.5},  // middle 1.5
      {1, 2, T, 1.5}, {1.5, 2.5, T, 2}, {0.75, 0.75, T, nullopt}, {1.25, 1.25, T, nullopt},
      {4.5, 4.5, T, nullopt}, {0, 0, T, nullopt}, {112.0 / 25, 112.0 / 25, T, nullopt},  // 4 is more than 10 % below 4.48
      {140.0 / 150, 149.3 / 150, W, nullopt}, {100.0 / 150, 150.0 / 150, W, 1},
  };
  // Within a range the step nearest the middle wins: 0.8 to 1.6 has its middle at 1.2, so 1 beats
  // 1.5. For 2.75, with 2.5 and 3 equally far, the lower is taken.
  for (auto& c : cases) EXPECT_EQ(practicalTabs(c.lo, c.hi, c.m), c.t) << c.lo << "~" << c.hi;
  // tabCandidates returns the usable steps in ascending order; practicalTabs settles on one of
  // them.
  EXPECT_EQ(tabCandidates(0.9, 2.1, CountMode::tabs), (std::vector<double>{1, 1.5, 2}));
  EXPECT_EQ(tabCandidates(1.9, 1.9, CountMode::whole), (std::vector<double>{2}));
}

// A lower grade is a better count: 2 comes before ½, and 3 or 4 whole tablets before 1½. 99 marks
// counts outside the ranking, including the quarter that practicalTabs can return.
TEST(PickCounts, Grades) {
  struct { double c; int g; } cases[] = {
      {1, 0}, {2, 1}, {0.5, 2}, {3, 3}, {4, 4}, {1.5, 5}, {2.5, 6}, {5, 7}, {6, 8}, {10, 12}, {12, 13}, {0.25, 99}, {11, 99},
  };
  for (auto& c : cases) EXPECT_EQ(countGrade(c.c), c.g) << c.c;
}
