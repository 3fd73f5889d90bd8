// Body-weight formulas: ideal, adjusted and predicted body weight, BMI, the dosing weight
// chosen by a row's obesity rules, and tidal volume.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/bound.h"

namespace tivra {

std::optional<double> idealBodyWeightKg(std::optional<double> heightCm, const std::optional<std::string>& sex);
std::optional<double> predictedBodyWeightKg(std::optional<double> heightCm, const std::optional<std::string>& sex);
std::optional<double> bmiOf(std::optional<double> weightKg, std::optional<double> heightCm);
double adjustedBodyWeightKg(double totalKg, double idealKg);

struct DosingWeightRule {
  Bound bmi;
  std::string use;  // "ibw" or "adjbw"
};
struct DosingWeight {
  std::string basis;  // "TBW", "IBW", "AdjBW"; empty when `need` is set
  double kg = 0;
  std::optional<double> bmi, ibw;
  std::optional<std::string> need;  // "sex"
};
DosingWeight pickDosingWeight(const std::vector<DosingWeightRule>& rules, double totalKg,
                              std::optional<double> heightCm, const std::optional<std::string>& sex);

std::optional<double> tidalVolumeMl(double weightKg, double mlPerKg);

}  // namespace tivra
