// Flags, severity and the copy rule of a preparation line, and its back-calculation check.
#include <algorithm>

#include "lib/sheet/prep_steps.h"
#include "lib/sheet/prep_units.h"

namespace tivra {

const std::vector<std::string> RED_FLAGS = {"adultMaxExceeded", "backcalcMismatch", "inWrongConc", "mixOverVolume",
                                            "implausibleWeight"};
const std::vector<std::string> ORANGE_FLAGS = {"needsDilution", "manyAmps", "ageWeightMismatch", "nostrilOver1mL"};

namespace prep_detail {

void addFlag(PrepLine& line, const char* flag) {
  if (!line.hasFlag(flag)) line.flags.push_back(flag);
}

const SheetProduct* lineProduct(const PrepLine& line) {
  if (line.product) return line.product;
  return line.productChoices.empty() ? nullptr : line.productChoices[0];
}

void finish(PrepLine& l) {
  auto any = [&](const std::vector<std::string>& list) {
    return std::any_of(l.flags.begin(), l.flags.end(),
                       [&](const std::string& f) { return std::find(list.begin(), list.end(), f) != list.end(); });
  };
  static const std::vector<std::string> needs = {"needProduct", "needWeight", "needAge", "needSex"};
  bool redHidden = l.hidden && std::find(needs.begin(), needs.end(), *l.hidden) == needs.end();
  if (redHidden || any(RED_FLAGS)) l.severity = "red";
  else if (any(ORANGE_FLAGS)) l.severity = "orange";
  else if (!l.flags.empty()) l.severity = "gray";
  else l.severity = "ok";
  l.copyBlocked = l.severity == "red" || l.hidden.has_value() ||
                  (l.hasFlag("needsDilution") && !l.dilutionSuggestion);
}

}  // namespace prep_detail

bool verifyPrepLine(const PrepLine& l) {
  if (!l.dose || (!l.product && !l.dilution)) return true;
  if (l.kind == "infusion" || l.kind == "energy" || l.kind == "fluid" || l.kind == "equip") return true;
  const SheetProduct* p = prep_detail::lineProduct(l);
  if (!p) return true;
  OptNum volume = l.dilution ? l.drawMl : l.deliverMl;
  double conc = l.dilution && l.dilution->mode == "amp" ? l.dilution->finalConc : p->conc;
  if (!volume || *volume == 0) return true;
  auto delivered = productAmountInDoseUnit(*volume * conc, l.doseUnit, p->concUnit);
  if (!delivered) return false;  // millilitres of a product that cannot hold this dose
  double dose = *l.dose;
  if (*delivered > dose * 1.001) return false;
  return *delivered >= 0.9 * dose || *volume < 0.1;
}

bool stockMlShown(const PrepLine& l) {
  if (!l.dilution || l.dilution->mode != "amp" || !l.dilution->stockMl || !l.dilution->stockConc) return false;
  const SheetProduct* p = prep_detail::lineProduct(l);
  return p && p->generic == "에피네프린";
}

}  // namespace tivra
