// A regimen in one line for the regimen table ("6개월 이상 · 25~50 mg/kg/일 · 1일 3회 · 1일 최대 4000 mg"),
// its titration steps, and whether a regimen is a child's.
#pragma once
#include <optional>
#include <string>

#include "lib/data/records.h"

namespace tivra {

// The regimen's summary, milligram ranges written with the drug's display unit.
std::string regimenRule(const Regimen& r, const std::optional<std::string>& displayUnit);
// "적정 " and the steps joined by " → "; empty without steps.
std::string titrationRule(const Regimen& r, const std::optional<std::string>& displayUnit);
// Not an adult regimen, and a child word in the label, an upper age below 216 months, or a per-kg
// dose without a fixed dose whose minimum age is not 144 months or more.
bool regimenIsChild(const Regimen& r);
// A single dose: once a day and for one day, or "(1회)" in the label.
bool regimenIsSingle(const Regimen& r);

}  // namespace tivra
