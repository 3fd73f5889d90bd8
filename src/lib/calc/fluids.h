// Fluid arithmetic: maintenance fluid (children and adults), fluid boluses, the potassium
// mixture check and burns resuscitation fluid.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/round.h"

namespace tivra {

double hollidaySegarMlPerDay(double weightKg);

struct MaintenanceOptions {
  bool adult = false, restrict = false, low = false;
  std::optional<double> ageDays;
  std::optional<std::string> sex;  // "F" or "M"
};
struct MaintenanceFluid {
  bool adult = false;
  Pair mlPerDay{0, 0}, mlPerHour{0, 0};
  std::optional<double> mmolPerDay;  // adults: about 1 mmol/kg of each electrolyte
  std::optional<std::string> blocked, warn;
};
MaintenanceFluid maintenanceFluid(double weightKg, const MaintenanceOptions& opts = {});

struct FluidBolus {
  double ml = 0;
  bool capped = false;
};
FluidBolus fluidBolusMl(double weightKg);

struct KclCheck {
  double mEqPerHour = 0, mEqPerDay = 0;
  std::vector<std::string> issues;
};
KclCheck kclMixCheck(double mEqPerL, double mlPerHour);

struct BurnFluid {
  bool child = false;
  double mlPerKgPct = 0, total = 0, first8 = 0, next16 = 0, rateFirst8 = 0, rateNext16 = 0;
  Pair urineMlH{0, 0};
  bool belowThreshold = false;
};
BurnFluid burnFluid(double weightKg, double tbsa, bool electrical);

}  // namespace tivra
