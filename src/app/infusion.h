// The drug screen's continuous-infusion calculator: its state per drug, the computation from a
// mixture and a dose rate to mL/h and back, the panel, its three result boxes and the copied order.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/infusion_mix.h"
#include "lib/calc/weight_row.h"
#include "lib/data/appdata.h"
#include "lib/rx/infusion_order.h"

namespace tivra {

struct InfState {
  std::string seq;  // the product's item_seq
  size_t ampIdx = 0;
  double count = 1, dil = 100;
  bool incl = true;
  std::string unit;
  std::optional<std::string> std;  // "ok" or "off" when the standard concentration was used
  std::optional<double> dose, rate;
};

// The rate units of a drug that fit the product's kind (units or mass).
std::vector<std::string> infUnits(const Drug& drug, const std::vector<InfContainer>& cs);
// The starting state: the first card mixture of the drug, else its standard concentration.
InfState infState(const AppData& data, const Drug& drug, const Product& product);

struct InfCalc {
  bool ok = false;  // a product, a container and a unit
  std::vector<InfContainer> cs;
  InfContainer c;
  double amount = 0, total = 0;
  std::optional<double> conc;
  CalcResult rate;
  std::optional<double> back;  // the dose a typed pump rate delivers
  bool needWeight = false;
  std::string concText;
};
InfCalc infCalc(const Drug& drug, const Product* product, const InfState& s, std::optional<double> weightKg);

std::string productName(const Product& p);
// The three result boxes (HTML): mixture, rate, reverse check.
struct InfBoxes {
  std::string mix, rate, back;
};
InfBoxes infBoxes(const Product& p, const InfState& s, const InfCalc& k);
// The panel; weightField is the patient weight input shown when a unit needs the weight.
std::string renderInfusion(const Drug& drug, const Product* product, const InfState& s, const InfCalc& k,
                           const std::string& weightField);
// The order text and the missing inputs of the rate.
InfusionOrderText infText(const Drug& drug, const Product& p, const InfState& s, const InfCalc& k,
                          std::optional<double> weightKg);

// What a click on "복사" does: refused (toast) or copied (text with its confirmation).
struct InfCopy {
  bool refused = false;
  std::string text, toast;
};
InfCopy infCopy(const Drug& drug, const Product& p, const InfState& s, const InfCalc& k, std::optional<double> weightKg);

// One edited control ("amp", "count", "dil", "incl", "dose", "rate", "unit") with its value.
void updateInf(InfState& s, const std::string& which, const std::string& value, bool checked);

}  // namespace tivra
