// The calculation module's number texts: milligram grid, micrograms and grams, intervals in words.
#include "lib/calc/labels.h"

#include <gtest/gtest.h>

using namespace tivra;

// Decimals shrink as the number grows: 3.333… keeps two and 187.46 keeps one. Quotients such as
// 1.4 / 0.2 must still print as whole numbers despite floating-point error.
TEST(CalcLabels, FmtNumWritesTheMilligramGrid) {
  struct { double in; const char* out; } cases[] = {
      {1250, "1250"}, {0.025, "0.025"}, {187.46, "187.5"}, {0.0041 * 1000, "4.1"}, {1.4 / 0.2, "7"},
      {0.00005, "0.0001"}, {1234567, "1234567"}, {10.0 / 3, "3.33"}, {0, "0"},
  };
  for (auto& c : cases) EXPECT_EQ(fmtNum(c.in), c.out) << c.in;
}

// The unit is picked from the unrounded amount, so 999.96 stays in mg and only then rounds to
// "1000 mg". Micrograms start just below 0.1 mg, zero stays in mg, and a given unit overrides the
// choice.
TEST(CalcLabels, MgLabelChoosesTheUnit) {
  struct { double mg; const char* unit; const char* out; } cases[] = {
      {1500, "", "1.5 g"}, {1000, "", "1 g"}, {999.96, "", "1000 mg"}, {0.05, "", "50 mcg"},
      {0.005, "", "5 mcg"}, {0.1, "", "0.1 mg"}, {0.2, "", "0.2 mg"}, {0.5, "", "0.5 mg"},
      {0.0999, "", "99.9 mcg"}, {0.25, "mcg", "250 mcg"}, {0, "", "0 mg"}, {250, "", "250 mg"},
      {0.0041, "", "4.1 mcg"}, {0.56 / 0.4 / 1000, "", "1.4 mcg"},
  };
  for (auto& c : cases) EXPECT_EQ(mgLabel(c.mg, c.unit), c.out) << c.mg;
}

// Grams need both ends at 1000 mg or more, and micrograms need both below 0.1 mg; otherwise the
// pair stays in mg. Ends that differ only by 1e-12 collapse to one number.
TEST(CalcLabels, MgRangeLabelKeepsBothEndsInOneUnit) {
  struct { double lo, hi; const char* unit; const char* out; } cases[] = {
      {500, 1000, "", "500~1000 mg"}, {0.05, 0.1, "", "0.05~0.1 mg"}, {1000, 2000, "", "1~2 g"},
      {999, 1500, "", "999~1500 mg"}, {0.0041, 0.0082, "", "4.1~8.2 mcg"},
      {0.41 / 100, 0.82 / 100, "", "4.1~8.2 mcg"}, {0.01, 0.05, "mcg", "10~50 mcg"},
      {0.2, 0.2 + 1e-12, "", "0.2 mg"}, {1500, 1500, "", "1.5 g"}, {0.05, 0.05, "", "50 mcg"},
      {16 * 10.0, 16 * 15.0, "", "160~240 mg"},
  };
  for (auto& c : cases) EXPECT_EQ(mgRangeLabel(c.lo, c.hi, c.unit), c.out) << c.lo << "~" << c.hi;
}

// Days are used only when both ends are whole days, so 24~36 stays in hours. Minutes need both
// ends under one hour, so 0.5~1 stays in hours too.
TEST(CalcLabels, IntervalLabel) {
  struct { double a, b; const char* out; } cases[] = {
      {4, 6, "4~6시간 간격"}, {8, 8, "8시간 간격"}, {336, 336, "2주 1회"}, {168, 168, "주 1회"},
      {72, 72, "3일마다"}, {48, 72, "2~3일마다"}, {0.5, 0.5, "30분 간격"}, {0.25, 0.5, "15~30분 간격"},
      {24, 24, "1일 1회"}, {48, 48, "격일"}, {720, 720, "월 1회"}, {730, 730, "월 1회"},
      {36, 36, "36시간 간격"}, {24, 36, "24~36시간 간격"}, {0.5, 1, "0.5~1시간 간격"}, {12, 24, "12~24시간 간격"},
      {1.0 / 3, 1.0 / 3, "20분 간격"},
  };
  for (auto& c : cases) EXPECT_EQ(intervalLabel({c.a, c.b}), c.out) << c.a << "~" << c.b;
}

TEST(CalcLabels, FmtRange) {
  EXPECT_EQ(fmtRange({3, 3}), "3");
  EXPECT_EQ(fmtRange({3, 4}), "3~4");
  EXPECT_EQ(fmtRange({0.5, 1.5}), "0.5~1.5");
  // A tiny value is written out in full here, neither rounded away nor put in exponent form.
  EXPECT_EQ(fmtRange({1e-7, 1e-7}), "0.0000001");
}
