/*
 * Holds rounding, formatting and parsing of numbers to the results JavaScript gives. Tables pair
 * an input with its expected result and one loop compares them exactly, so a single changed digit
 * in a text fails.
 */
#include "lib/text/jsnum.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace tivra;

TEST(JsNum, RoundHalvesGoUp) {
  // 0.49999999999999994 is the largest double below one half. Adding 0.5 to it already rounds to
  // 1, so a plain floor(x + 0.5) would fail that row.
  struct { double in, out; } cases[] = {
      {2.5, 3}, {-2.5, -2}, {0.49999999999999994, 0}, {1.4999999999999998, 1}, {-0.5, -0.0},
      {0.1 * 3 * 10, 3}, {1.005 * 1000, 1005}, {4503599627370495.5, 4503599627370496}, {-1.5, -1},
  };
  for (auto& c : cases) EXPECT_EQ(jsRound(c.in), c.out) << c.in;
}

TEST(JsNum, ShortestText) {
  struct { double in; const char* out; } cases[] = {
      {0.1 + 0.2, "0.30000000000000004"}, {4.1000000000000005, "4.1000000000000005"}, {100, "100"},
      {0.000001, "0.000001"}, {0.0000001, "1e-7"}, {1e21, "1e+21"}, {-0.0, "0"}, {NAN, "NaN"},
      {12.5, "12.5"}, {2.0 / 3.0, "0.6666666666666666"},
  };
  for (auto& c : cases) EXPECT_EQ(jsString(c.in), c.out);
}

TEST(JsNum, ToFixedUsesTheExactBinaryValue) {
  // 1.005 is stored slightly below its written value, so two digits give 1.00, not 1.01. Exact
  // ties go away from zero: -2.5 gives -3 here, while jsRound gives -2.
  struct { double in; int d; const char* out; } cases[] = {
      {1.005, 2, "1.00"}, {1.255, 2, "1.25"}, {2.5, 0, "3"}, {-2.5, 0, "-3"}, {0.5, 0, "1"},
      {-0.0001, 2, "-0.00"}, {-0.0, 2, "0.00"}, {123.456, 1, "123.5"}, {1e21, 2, "1e+21"}, {0.0001, 4, "0.0001"},
  };
  for (auto& c : cases) EXPECT_EQ(jsToFixed(c.in, c.d), c.out) << c.in;
}

TEST(JsNum, NumberAndParseFloat) {
  EXPECT_EQ(jsNumber(""), 0);
  EXPECT_EQ(jsNumber("  12.5 "), 12.5);
  EXPECT_EQ(jsNumber("0x1A"), 26);
  EXPECT_TRUE(std::isnan(jsNumber("12kg")));
  EXPECT_TRUE(std::isnan(jsNumber("1,000")));
  EXPECT_EQ(jsNumber(".5"), 0.5);
  EXPECT_EQ(jsNumber("5."), 5);
  EXPECT_TRUE(std::isnan(jsNumber(".")));
  // Unlike jsNumber, which rejects trailing text, this reads the longest numeric prefix; "1e"
  // stops before the exponent that has no digits.
  EXPECT_EQ(jsParseFloat("12kg"), 12);
  EXPECT_EQ(jsParseFloat(" -3.5e2x"), -350);
  EXPECT_EQ(jsParseFloat(".5mg"), 0.5);
  EXPECT_EQ(jsParseFloat("1e"), 1);
  EXPECT_TRUE(std::isnan(jsParseFloat("kg12")));
  EXPECT_FALSE(jsTruthy(0));
  EXPECT_FALSE(jsTruthy(NAN));
  EXPECT_TRUE(jsTruthy(-1));
}

TEST(JsNum, PlainTextNeverUsesAnExponent) {
  struct { double in; const char* out; } cases[] = {
      {0.0000001, "0.0000001"}, {1e21, "1000000000000000000000"}, {4.1000000000000005, "4.1000000000000005"},
      {-0.0, "0"}, {-0.00025, "-0.00025"}, {12.5, "12.5"}, {NAN, "NaN"}, {-INFINITY, "-Infinity"},
  };
  for (auto& c : cases) EXPECT_EQ(jsPlainString(c.in), c.out);
}
