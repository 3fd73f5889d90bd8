// Flags, severity and the copy rule of a preparation line, and its back-calculation check.
#include <algorithm>
#include <cmath>

#include "lib/calc/rates.h"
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

namespace {

// Equal within 0.1 % (the thousandths every amount is kept in).
bool near(double a, double b) { return std::fabs(a - b) <= 1e-3 * std::max(std::fabs(a), std::fabs(b)) + 1e-9; }

// A figure of `want` floored onto a grid: never above it, below it by less than one grid step.
bool flooredFrom(double got, double want, double step) {
  return got <= want * 1.001 + 1e-9 && got + step >= want * 0.999 - 1e-9;
}

// The amount unit of a concentration ("mcg/mL" -> "mcg").
std::string perMlUnit(const std::string& concUnit) {
  size_t slash = concUnit.rfind("/mL");
  return slash == std::string::npos ? concUnit : concUnit.substr(0, slash);
}

bool verifyInfusion(const PrepLine& l) {
  const PrepInfusion& f = *l.infusion;
  const SheetProduct* p = prep_detail::lineProduct(l);
  if (!p || !(p->conc > 0) || !(f.totalMl > 0)) return false;
  if (l.drawMl && *l.drawMl != f.rawMl) return false;
  // The amount: the stock drawn holds what the line names, in the mixture's unit.
  double drawn = f.rawMl * p->conc;
  auto named = doseInProductUnit(f.drugAmount, f.mix.amountUnit, p->concUnit);
  if (!named || !near(*named, drawn)) return false;
  // The concentration: that amount in the total volume, as shown to three significant digits.
  double conc = drawn / f.totalMl;
  auto shown = doseInProductUnit(f.finalConc.n, perMlUnit(f.finalConc.unit), p->concUnit);
  if (!shown || std::fabs(*shown - conc) > std::max(0.005 * conc, 0.0001)) return false;
  // The rates: each delivers its dose at that concentration, floored on the pump's 0.1 mL/h step.
  double rateConc = productAmountInDoseUnit(conc, "mg", p->concUnit).value_or(conc);
  auto per = mlhDose(1, f.unit, rateConc, l.weightKg);
  if (!per || !(*per > 0)) return false;
  if (f.perMlh && std::fabs(*f.perMlh - *per) > std::max(0.005 * *per, 0.0001)) return false;
  auto rateFor = [&](OptNum dose, OptNum mlh) {
    if (!dose || !mlh) return !mlh;  // a rate is stated only with its dose
    return flooredFrom(*mlh * *per, *dose, 0.1 * *per);
  };
  if (!rateFor(f.startDose, f.startMlh) || !rateFor(f.max, f.maxMlh)) return false;
  if (f.rangeMlh && !(f.range && rateFor(f.range->first, f.rangeMlh->first) && rateFor(f.range->second, f.rangeMlh->second)))
    return false;
  return !l.hero || (l.hero->unit == "mL/h" && f.startMlh && l.hero->n == *f.startMlh);
}

bool verifyFluid(const PrepLine& l) {
  if (!l.fluidMl) return true;
  double raw = l.rule.perKg && l.weightKg ? *l.rule.perKg * *l.weightKg : l.rule.fixed.value_or(0);
  double want = l.max && raw > *l.max ? *l.max : raw;
  double step = want < 1 ? 0.01 : want < 20 ? 0.1 : 1;  // the injection-millilitre grid
  return flooredFrom(*l.fluidMl, want, step) && (!l.hero || l.hero->n == *l.fluidMl);
}

bool verifyEnergy(const PrepLine& l) {
  const PrepEnergy& e = *l.energy;
  if (!l.weightKg) return false;
  if (l.hero && l.hero->n != e.shocks[0]) return false;
  if (e.deviceSteps) return true;  // the device's own steps: the nearest it has, not J/kg exactly
  for (size_t k = 0; k < e.shocks.size(); ++k)
    if (!flooredFrom(e.shocks[k], std::min(e.perKg[k] * *l.weightKg, e.capJ), 1)) return false;
  return true;
}

}  // namespace

bool verifyPrepLine(const PrepLine& l) {
  if (l.kind == "infusion") return !l.infusion || verifyInfusion(l);
  if (l.kind == "fluid") return verifyFluid(l);
  if (l.kind == "energy") return !l.energy || verifyEnergy(l);
  if (l.kind == "equip") return true;
  if (!l.dose || (!l.product && !l.dilution)) return true;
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
