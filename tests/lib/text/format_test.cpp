// Typography of the formatting module: commas, trailing zeros, leading zeros, unit words, routes.
#include "lib/text/format.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace tivra;

// Fixes the written form of numbers, units and routes, and the check that rejects ambiguous
// notation. Number cases cover grouping commas, floating-point residue such as 0.1 + 0.2 written
// as 0.3, and a dash for values that are not finite. Unit and route cases map several spellings to
// one. The last test ties both halves together by running formatter output through
// forbiddenNotation, which returns the offending fragment or nothing.
TEST(Format, Num) {
  struct { double in; const char* out; } cases[] = {
      {1234567.5, "1,234,567.5"}, {0.5, "0.5"}, {5.3999999999999995, "5.4"}, {-0.25, "-0.25"},
      {1080, "1,080"}, {0.18, "0.18"}, {100, "100"}, {999, "999"}, {1000, "1,000"}, {0, "0"},
      {0.0045, "0.0045"}, {0.1 + 0.2, "0.3"}, {1e-7, "0"}, {0.0000025, "0.0000025"}, {0.00000025, "0"}, {0.0000008, "0.000001"}, {NAN, "—"},
      {INFINITY, "—"}, {-1234.5, "-1,234.5"}, {18 * 0.01, "0.18"}, {-0.0, "0"},
      {-1e-7, "0"},  // a value that writes as zero carries no sign
  };
  for (auto& c : cases) EXPECT_EQ(format::num(c.in), c.out) << c.in;
}

TEST(Format, UnitWords) {
  struct { const char* in; const char* out; } cases[] = {
      {"mg/ml", "mg/mL"}, {"U/mL", "단위/mL"}, {"mg PE/mL", "mg PE/mL"}, {"IU/kg", "단위/kg"}, {"ML", "mL"},
      {"cc", "mL"}, {"㎖", "mL"}, {"μg/kg/min", "mcg/kg/min"}, {"µg", "mcg"}, {"ug/mL", "mcg/mL"},
      {"units", "단위"}, {"Unit/kg/h", "단위/kg/h"}, {"mEq/mL", "mEq/mL"}, {"mg", "mg"}, {"", ""},
      {"mcg/kg", "mcg/kg"}, {"mlh", "mlh"},
  };
  for (auto& c : cases) EXPECT_EQ(format::unit(c.in), c.out) << c.in;
}

TEST(Format, QuantitiesAndRoutes) {
  EXPECT_EQ(format::qty(0.18, "mg"), "0.18 mg");
  EXPECT_EQ(format::qty(1080, "mg"), "1,080 mg");
  EXPECT_EQ(format::qty(2.5, "ml"), "2.5 mL");
  EXPECT_EQ(format::conc(1, "mg/mL"), "1 mg/mL");
  EXPECT_EQ(format::conc(50, "mg PE/mL"), "50 mg PE/mL");
  EXPECT_EQ(format::conc(1000, "IU/mL"), "1,000 단위/mL");
  // Lowercase "in" stays as it is, unlike sc, which is accepted in either case.
  struct { const char* in; const char* out; } routes[] = {
      {"sc", "피하"}, {"SC", "피하"}, {"SQ", "피하"}, {"Subcut", "피하"}, {"IN", "코 분무(IN)"},
      {"in", "in"}, {"IV", "IV"}, {"IV/IO", "IV/IO"}, {"", ""},
  };
  for (auto& c : routes) EXPECT_EQ(format::route(c.in), c.out) << c.in;
}

TEST(Format, ForbiddenNotations) {
  // The second string is the fragment reported and not the whole amount: 10mg gives 0mg, the last
  // digit with the unit that lacks a space.
  struct { const char* text; const char* found; } bad[] = {
      {"1.0 mg", "1.0"}, {"2.50 mL", "2.50"}, {"0.5 mL .5", ".5"}, {"5 cc", "cc"}, {"10 μg", "μg"},
      {"10 ug", "ug"}, {"100 U", "0 U"}, {"U/kg", "U/"}, {"mg/U", "/U"}, {"5 IU", "IU"}, {"10mg", "0mg"},
      {"2mcg", "2mcg"}, {"3mL", "3mL"}, {"1g", "1g"}, {"5 ml", "ml"},
  };
  // The expected text is wrapped in an optional, so a missed notation shows as a failed comparison
  // and is never dereferenced.
  for (auto& c : bad) EXPECT_EQ(format::forbiddenNotation(c.text), std::optional<std::string>(c.found)) << c.text;
  // These look close to the bad ones: the zeros in 1,080 and 10.05 are significant, and PE after
  // mg belongs to the unit.
  const char* clean[] = {"1,080 mg", "0.18 mg", "1 mg/mL", "50 mg PE/mL", "10 단위/kg", "2.5 mL", "10.05 mg",
                         "IV/IO", "drug 3 mcg/kg"};
  for (auto* t : clean) EXPECT_EQ(format::forbiddenNotation(t), std::nullopt) << t;
  // Every formatter output passes the check.
  double values[] = {1080, 0.18, 0.5, 1234567.5, 5.3999999999999995, 100, 0.0045, 2.0 / 3};
  // Several of these spellings are forbidden themselves, such as cc, ug and IU, so qty has to
  // rewrite them to pass. The 8 values and 8 units give 64 pairs, and 2.0 / 3 adds a fraction that
  // never ends.
  const char* units[] = {"mg", "ml", "cc", "ug", "IU/kg", "U/mL", "mg/ml", "μg/kg/min"};
  for (double v : values)
    for (auto* u : units) EXPECT_EQ(format::forbiddenNotation(format::qty(v, u)), std::nullopt) << v << u;
}
