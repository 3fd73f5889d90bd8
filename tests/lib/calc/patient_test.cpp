// Patient predicates, the weight estimate, the 97th-percentile weight and the age wording.
#include "lib/calc/patient.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace tivra;
using std::nullopt;
using Opt = std::optional<double>;

// The estimate goes by completed years and exists from 12 through 155 months. The expected values
// fit 2 × years + 8 up to five years and 3 × years + 7 after that: 71 months gives 18, 72 months
// gives 25.
TEST(Patient, WeightEstimateFromAge) {
  struct { Opt age, kg; } cases[] = {
      {nullopt, nullopt}, {11, nullopt}, {11.9, nullopt}, {12, 10}, {23.9, 10}, {71, 18}, {72, 25},
      {143, 40}, {155, 43}, {155.5, nullopt}, {156, nullopt}, {0, nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(estimateWeightKg(c.age), c.kg) << c.age.value_or(-1);
}

// The 40 kg limit is strict on both sides: exactly 40 is neither adult nor child, only peds. With
// neither age nor weight all three answers are false, so "not adult" must not be read as "peds".
TEST(Patient, AdultPedsAndChildRulesStayDistinct) {
  struct { Opt age, kg; bool adult, peds, child; } cases[] = {
      {155, nullopt, true, false, false},  // estimate 43 kg: adult
      {143, nullopt, false, true, true},   // estimate 40 kg is not above 40
      {156, nullopt, false, true, false},  // no estimate from 156 months; not a child at 144+
      {180, nullopt, true, false, false}, {179, 40, false, true, false}, {179, 40.1, true, false, false},
      {nullopt, nullopt, false, false, false}, {nullopt, 39.9, false, true, true}, {nullopt, 40, false, true, false},
      {143, 60, true, false, true},  // adult by weight, yet a child by the label rule
      {60, nullopt, false, true, true},
  };
  for (auto& c : cases) {
    EXPECT_EQ(isAdultPatient(c.age, c.kg), c.adult) << c.age.value_or(-1) << " " << c.kg.value_or(-1);
    EXPECT_EQ(isPedsPatient(c.age, c.kg), c.peds) << c.age.value_or(-1) << " " << c.kg.value_or(-1);
    EXPECT_EQ(isChildPatient(c.age, c.kg), c.child) << c.age.value_or(-1) << " " << c.kg.value_or(-1);
  }
}

// A weight proves an age once it reaches the 97th percentile for that age, the exact value
// included. Between table rows the weight is interpolated: 13.5 months is halfway, 11.8 + 0.9 / 2
// = 12.25. Negative ages use the value at birth.
TEST(Patient, P97WeightProvesAMinimumAge) {
  EXPECT_DOUBLE_EQ(p97WeightKg(0), 4.3);
  EXPECT_DOUBLE_EQ(p97WeightKg(-3), 4.3);
  EXPECT_DOUBLE_EQ(p97WeightKg(24), 15.1);
  EXPECT_DOUBLE_EQ(p97WeightKg(0.5), 5.0);
  EXPECT_DOUBLE_EQ(p97WeightKg(13.5), 12.25);  // between 12 (11.8) and 15 (12.7)
  EXPECT_DOUBLE_EQ(p97WeightKg(120), 43.9);
  EXPECT_TRUE(std::isinf(p97WeightKg(121)));
  EXPECT_FALSE(weightImpliesMinAge(14, 24));
  EXPECT_TRUE(weightImpliesMinAge(16, 24));
  EXPECT_TRUE(weightImpliesMinAge(15.1, 24));
  EXPECT_FALSE(weightImpliesMinAge(200, 144));  // above 120 months a weight never proves the age
}

// Days are written, rounded down, only below one month, and a negative day count is ignored. Years
// start at 24 months; before that the age stays in whole months.
TEST(Patient, AgeWording) {
  struct { double m; Opt d; const char* out; } cases[] = {
      {30, nullopt, "2세 6개월"}, {24, nullopt, "2세"}, {23.9, nullopt, "23개월"}, {0, nullopt, "0개월"},
      {144, nullopt, "12세"}, {0.3, 10.7, "생후 10일"}, {1, 30.4375, "1개월"}, {0.9, 30.4, "생후 30일"},
      {5, -1, "5개월"}, {18.5, nullopt, "18개월"},
  };
  for (auto& c : cases) EXPECT_EQ(formatAge(c.m, c.d), c.out) << c.m;
  EXPECT_EQ(formatPatientAge({}), "");
  // The newborn word appears only when no day count is known; with one, the days are written
  // instead.
  EXPECT_EQ(formatPatientAge({0, nullopt, true}), "신생아");
  EXPECT_EQ(formatPatientAge({0.2, 6, true}), "생후 6일");
  EXPECT_EQ(formatPatientAge({30, nullopt, false}), "2세 6개월");
  // The argument is the last month still included. One month short of a full year therefore reads
  // as "under" the next year: 143 + 1 = 144 months, under 12. Below two years the text stays in
  // months.
  struct { double max; const char* out; } upto[] = {
      {143, "12세 미만"}, {23, "2세 미만"}, {30, "2세 6개월 이하"}, {11, "11개월 이하"}, {719, "60세 미만"},
      {215, "18세 미만"}, {144, "12세 이하"},
  };
  for (auto& c : upto) EXPECT_EQ(ageUpto(c.max), c.out) << c.max;
}
