// Reading the patient boxes of screens and calculators, and the calculators' patient row.
#include "lib/patient/vitals.h"

#include <gtest/gtest.h>

#include "ui/vitals.h"

using namespace tivra;

namespace {
// The outer optional tells whether the text was readable, the inner one whether it held a usable
// number. std::to_string writes six decimals and five characters are kept, so 16.5 reads "16.50",
// 105 reads "105.0" and 0 reads "0.000".
std::string read(std::optional<OptValue> v) {
  if (!v) return "ignored";
  return *v ? std::to_string(**v).substr(0, 5) : "absent";
}
}  // namespace

// An age without a unit is in years and comes back in months: 2.5 gives 30, while unit "m" keeps
// 18 as it is. Zero is a real age but not a real weight.
TEST(VitalBoxes, Table) {
  struct Case {
    char kind;
    const char* text;
    const char* unit;
    const char* want;
  } cases[] = {
      {'w', "16", "", "16.00"},   {'w', " 16.5 ", "", "16.50"}, {'w', "0", "", "absent"},  {'w', "", "", "absent"},
      {'w', "-3", "", "absent"},  {'w', "abc", "", "ignored"},   {'h', "105", "", "105.0"}, {'a', "4", "", "48.00"},
      {'a', "2.5", "", "30.00"},  {'a', "18", "m", "18.00"},    {'a', "0", "", "0.000"},   {'a', "-1", "", "absent"},
      {'a', "1.04", "", "12.00"},  // 12.48 months, rounded
  };
  for (const auto& c : cases) EXPECT_EQ(read(vitalBoxValue(c.kind, c.text, c.unit)), c.want) << c.kind << c.text;
}

// Unlike vitalBoxValue, a negative age is ignored here rather than absent. A decimal comma is
// accepted, so "0,5" years becomes 6 months.
TEST(VitalBoxes, CalculatorBoxes) {
  struct Case {
    char kind;
    const char* text;
    const char* want;
  } cases[] = {
      {'w', "16,5", "16.50"}, {'w', "16.5.1", "ignored"}, {'w', "16kg", "ignored"}, {'w', "", "absent"},
      {'w', "0", "absent"},   {'a', "4", "48.00"},        {'a', "0,5", "6.000"},    {'a', "-1", "ignored"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(panelVitalValue(c.kind, c.text)), c.want) << c.kind << c.text;
}

TEST(VitalBoxes, CalculatorRow) {
  std::string h = ui::vitalInHtml({std::nullopt, 16, 48, true}, true);
  EXPECT_NE(h.find("data-pv=\"w\" placeholder=\"16\""), std::string::npos) << h;
  EXPECT_NE(h.find("data-pv=\"a\" value=\"4.0\""), std::string::npos) << h;
  EXPECT_NE(h.find("추정"), std::string::npos);
  // With both weights given, 18 is the value and 16 is not offered; the closing ">" in the
  // expected text proves that no placeholder follows it.
  h = ui::vitalInHtml({18, 16, std::nullopt, false}, false);
  EXPECT_NE(h.find("data-pv=\"w\" value=\"18\">"), std::string::npos) << h;
  EXPECT_EQ(h.find("data-pv=\"a\""), std::string::npos);
}
