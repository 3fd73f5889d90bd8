// The patient as the dose arithmetic sees it: adult and child predicates, the weight estimated
// from an age, the 97th-percentile weight that proves a minimum age, and the age wording.
#pragma once
#include <optional>
#include <string>

namespace tivra {

inline constexpr double STANDARD_WEIGHTS[] = {50, 70};
inline constexpr double WEIGHT_ESTIMATE_MIN_MONTHS = 12;
inline constexpr double WEIGHT_ESTIMATE_MAX_MONTHS = 155;
inline constexpr double PT_ADULT_MONTHS = 180;
inline constexpr double PT_ADULT_KG = 40;
inline constexpr double ADULT_MONTHS = 144;
inline constexpr double ADULT_KG = 40;
inline constexpr double ADULT_AGE_SPLIT_MONTHS = 480;

// The patient handed to a dose line. weightKg is a measured weight only, never an estimate.
struct DosePatient {
  std::optional<double> ageMonths;
  std::optional<double> weightKg;
  bool weightUnknown = false;  // the caller's weight guard rejected the weight on screen
  bool adult = false;          // adult defaults shown because neither age nor weight was entered
};

// 2 × years + 8 up to 5 years, 3 × years + 7 from 6 years; none below 12 or above 155 months.
std::optional<double> estimateWeightKg(std::optional<double> ageMonths);
// Sheets, patient bar, card answers: 180 months or more, or a weight (given, else estimated) above 40 kg.
bool isAdultPatient(std::optional<double> ageMonths, std::optional<double> weightKg);
// Age or weight known and not adult by isAdultPatient.
bool isPedsPatient(std::optional<double> ageMonths, std::optional<double> weightKg);
// The label rule: below 144 months; without an age below 40 kg; with neither, not a child.
bool isChildPatient(std::optional<double> ageMonths, std::optional<double> weightKg);

// 97th-percentile weight for age (boys), interpolated; infinite above 120 months.
double p97WeightKg(double ageMonths);
// The weight alone proves at least that age.
bool weightImpliesMinAge(double weightKg, double minAgeMonths);

// "생후 N일", "N개월", "Y세", "Y세 M개월".
std::string formatAge(double months, std::optional<double> days = std::nullopt);
struct AgeWords {
  std::optional<double> ageMonths;
  std::optional<double> ageDays;
  bool neonateWord = false;  // the only age word typed was the newborn word
};
std::string formatPatientAge(const AgeWords& a);
// An inclusive upper age in words: 143 -> "12세 미만", 30 -> "2세 6개월 이하".
std::string ageUpto(double maxMonths);

}  // namespace tivra
