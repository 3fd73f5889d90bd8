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
  std::optional<double> drugMl;    // the drug's own volume, when known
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

// The diluent words of a mixture. With the drug's volume counted the diluent is added on top
// ("+ 희석액 X mL"); without it the bag is made up to X mL, so the stated concentration is the
// bag's ("+ 희석액으로 총 X mL", with the diluent to add when the drug's millilitres are known).
std::string mixtureWords(double diluentMl, bool drugVolumeCounted, std::optional<double> drugMl,
                         const std::string& diluent = "희석액");

}  // namespace tivra
