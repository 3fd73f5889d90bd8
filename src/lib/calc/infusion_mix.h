// The pump calculator's mixtures: the containers of a product, the standard mixture fitted to whole
// containers, and the panel's own number writing (amounts in mg, mcg or g; concentrations).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/data/records.h"

namespace tivra {

// One choice of the container list: volume (0 for a powder), drug per container (mg, or units).
struct InfContainer {
  double ml = 0, amount = 0;
  bool units = false;
  std::string label;
};
// A units product: units per mL and no mg per mL.
bool isUnitsProduct(const Product& p);
std::vector<InfContainer> containersFor(const Product& p);

// Drugs whose standard mixture is made in a syringe (50 mL first).
bool isSyringePump(const std::string& drugId);

struct StdMix {
  size_t idx = 0;
  double count = 1, dil = 0;
  bool incl = false;
  std::string std;  // "ok" or "off"
};
std::optional<StdMix> stdDilution(const Drug& drug, const InfusionDefault& def, const std::vector<InfContainer>& containers);

// The panel's number writing: three decimals without trailing zeros; an amount in mg as g from
// 1000 mg, mcg below 1 mg; units as "{n} U".
std::string infTrim(double x);
std::string infMgText(double mg);
std::string infAmountText(double amount, bool units);
// "—" without a concentration; "{n} U/mL"; "{n × 1000} mcg/mL" for a unit starting with "mcg";
// else "{n} mg/mL" to three significant digits.
std::string infConcText(std::optional<double> conc, bool units, const std::string& rateUnit);

}  // namespace tivra
