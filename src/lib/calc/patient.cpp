// Patient predicates, weight estimate and age wording (see patient.h).
#include "lib/calc/patient.h"

#include <cmath>
#include <limits>

#include "lib/text/jsnum.h"

namespace tivra {

// Classifies patients whose age or weight may be missing, and writes ages as text. isAdultPatient
// falls back on estimateWeightKg when no weight is given, and isPedsPatient builds on its answer,
// while isChildPatient has its own limits and does not estimate. weightImpliesMinAge works the
// other way, using the p97WeightKg table to conclude from a weight that an age has been reached.
std::optional<double> estimateWeightKg(std::optional<double> ageMonths) {
  if (!ageMonths || !std::isfinite(*ageMonths)) return std::nullopt;
  if (*ageMonths < WEIGHT_ESTIMATE_MIN_MONTHS || *ageMonths > WEIGHT_ESTIMATE_MAX_MONTHS) return std::nullopt;
  double years = std::floor(*ageMonths / 12);
  // Completed years count, so 30 months is taken as 2 years and gives 12 kg.
  return years <= 5 ? 2 * years + 8 : 3 * years + 7;
}

bool isAdultPatient(std::optional<double> ageMonths, std::optional<double> weightKg) {
  std::optional<double> w = weightKg ? weightKg : estimateWeightKg(ageMonths);
  return (ageMonths && *ageMonths >= PT_ADULT_MONTHS) || (w && *w > PT_ADULT_KG);
}

// Without age and weight a patient is neither adult nor paediatric, so this is not the plain
// opposite of isAdultPatient.
bool isPedsPatient(std::optional<double> ageMonths, std::optional<double> weightKg) {
  return (ageMonths || weightKg) && !isAdultPatient(ageMonths, weightKg);
}

bool isChildPatient(std::optional<double> ageMonths, std::optional<double> weightKg) {
  if (ageMonths) return *ageMonths < ADULT_MONTHS;
  if (weightKg) return *weightKg < ADULT_KG;
  return false;
}

namespace {
struct P97Row {
  double months, kg;
};
// Rows must stay in ascending months, because the lookup stops at the first row that reaches the
// age.
constexpr P97Row P97[] = {
    {0, 4.3},   {1, 5.7},   {2, 7.0},   {3, 7.9},   {4, 8.6},   {5, 9.2},   {6, 9.7},   {7, 10.2},  {8, 10.5},
    {9, 10.9},  {10, 11.2}, {11, 11.5}, {12, 11.8}, {15, 12.7}, {18, 13.5}, {21, 14.3}, {24, 15.1}, {30, 16.6},
    {36, 18.0}, {42, 19.4}, {48, 20.9}, {54, 22.3}, {60, 23.8}, {66, 25.1}, {72, 26.7}, {78, 28.3}, {84, 30.1},
    {90, 32.0}, {96, 34.0}, {102, 36.2}, {108, 38.6}, {114, 41.1}, {120, 43.9},
};
}  // namespace

double p97WeightKg(double ageMonths) {
  if (ageMonths <= 0) return P97[0].kg;
  for (size_t i = 1; i < std::size(P97); ++i) {
    if (P97[i].months >= ageMonths) {
      const auto &a = P97[i - 1], &b = P97[i];
      // Linear between neighbouring rows: 13.5 months lies halfway from 12 to 15, giving 11.8 +
      // 0.9 × 0.5 = 12.25 kg.
      return a.kg + (b.kg - a.kg) * (ageMonths - a.months) / (b.months - a.months);
    }
  }
  // Past the last row no finite weight can satisfy weightImpliesMinAge, so the gates ask for the
  // age.
  return std::numeric_limits<double>::infinity();
}

bool weightImpliesMinAge(double weightKg, double minAgeMonths) { return weightKg >= p97WeightKg(minAgeMonths); }

std::string formatAge(double months, std::optional<double> days) {
  if (days && *days >= 0 && *days < 30.4375) return "생후 " + jsPlainString(std::floor(*days)) + "일";
  double m = std::floor(months);
  if (m < 24) return jsPlainString(m) + "개월";
  double y = std::floor(m / 12), rest = m - y * 12;
  return jsPlainString(y) + "세" + (rest > 0 ? " " + jsPlainString(rest) + "개월" : "");
}

std::string formatPatientAge(const AgeWords& a) {
  if (!a.ageMonths) return "";
  if (a.neonateWord && !a.ageDays) return "신생아";
  return formatAge(*a.ageMonths, a.ageDays);
}

std::string ageUpto(double maxMonths) {
  // An inclusive limit one month short of a full year reads as "under" that year: 143 becomes "12세
  // 미만", while 11 stays "11개월 이하".
  if (std::fmod(maxMonths + 1, 12) == 0 && maxMonths >= 23) return formatAge(maxMonths + 1) + " 미만";
  return formatAge(maxMonths) + " 이하";
}

}  // namespace tivra
