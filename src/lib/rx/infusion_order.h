// The one-line infusion order of the pump calculator: the mixture, its concentration and the rate.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/weight_row.h"

namespace tivra {

struct InfusionOrder {
  std::string product;
  double count = 0;
  std::string amountText;      // "50 mg"
  double diluentMl = 0;
  std::string concText;        // "1 mg/mL"
  std::optional<double> totalMl;
  bool drugVolumeCounted = false;  // the drug's volume is in the total
  CalcResult calc;             // the calculation core's rate result
  std::optional<double> dose;
  std::string unit;
  std::optional<double> weightKg;
};

struct InfusionOrderText {
  std::string txt;
  std::optional<std::vector<std::string>> missing;  // absent when the rate is in the text
};
InfusionOrderText infusionOrderText(const InfusionOrder& order);

}  // namespace tivra
