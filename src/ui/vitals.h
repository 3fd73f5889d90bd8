// The calculators' own patient row: the weight box (with the estimated weight as its placeholder)
// and, when asked, the age box in years.
#pragma once
#include <optional>
#include <string>

namespace tivra::ui {

struct VitalRow {
  std::optional<double> measuredKg, estimatedKg, ageMonths;
  bool estimated = false;  // the weight in use is the estimate from the age
};
std::string vitalInHtml(const VitalRow& v, bool withAge);

}  // namespace tivra::ui
