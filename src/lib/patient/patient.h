// patient/: the patient outside one query: resolved values, the patient bar and values typed into screens.
// The patient of the situation sheets, the patient bar and the classic screens: typed values
// resolved into one record with the estimated weight, adult and neonate marks and the weight guard.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/sheet/schema.h"
#include "lib/sheet/prep.h"

namespace tivra {

inline constexpr double NEONATE_MAX_DAYS = 28;
inline constexpr double NEONATE_MAX_KG = 5;
inline constexpr double DAYS_PER_MONTH = 30.4375;

struct GrowthGuard {
  std::string level;  // "ok", "orange", "red"
  double p3 = 0, p97 = 0, redLo = 0, redHi = 0;
};

struct SheetPatient {
  OptNum weightKg;
  std::string weightSource = "실측";  // or "추정"
  OptNum ageMonths, ageDays;
  bool neonateWord = false;
  OptText ageLabel, sex;
  OptNum heightCm;
  bool adult = false, neonate = false;
  std::optional<GrowthGuard> guard;
  OptText estimateNote;
  std::string weightGuard = "ok";  // "ok", "orange", "red"
  bool weightConfirmed = false;
};

struct AgeInput {
  double value = 0;
  std::string unit;  // "세", "개월", "일"
};
struct PatientInput {
  OptNum ageMonths, ageDays;
  std::optional<AgeInput> age;
  bool neonateWord = false;
  OptNum weightKg, heightCm;
  OptText sex;
  bool weightConfirmed = false;
};

std::string nextAgeUnit(std::string_view unit);
double ageToMonths(double value, std::string_view unit);
// Growth-chart test of a weight for an age; none without an age, a weight above 0 or a chart row.
std::optional<GrowthGuard> weightGuard(const GrowthTable* growth, OptNum ageMonths, OptNum kg, const OptText& sex);
SheetPatient resolvePatient(const PatientInput& input, const GrowthTable* growth);
// The engine's view of the sheet patient.
PrepPatient prepPatientOf(const SheetPatient& p);

}  // namespace tivra
