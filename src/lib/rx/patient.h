// The prescription patient: what product choice and the prescription lines know of the patient.
#pragma once
#include <optional>
#include <string>

namespace tivra {

struct RxPatient {
  std::optional<double> ageMonths;
  std::optional<double> weightKg;  // measured, or estimated from the age
  bool weightEstimated = false;    // weightKg is the age estimate
  bool weightUnknown = false;      // the weight guard rejected the weight shown
  std::optional<std::string> sex;  // "F" or "M"
  std::optional<double> scrMgDl, egfr, crcl;
  bool dialysis = false;
  bool adult = false;  // adult defaults apply
};

}  // namespace tivra
