// The gates of a dose line, in order: age contraindication, label and licensed minimum age, the
// regimen's target ages and weights. The first that applies gives the line's blocked text.
#pragma once
#include <optional>
#include <string>

#include "lib/data/records.h"

namespace tivra {

// ageMonths: the patient's age; measuredKg: the patient's own weight (never an estimate).
std::optional<std::string> doseGate(const Drug& drug, const Regimen& r, std::optional<double> ageMonths,
                                    std::optional<double> measuredKg);

}  // namespace tivra
