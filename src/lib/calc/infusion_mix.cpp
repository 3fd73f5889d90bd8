// Containers, standard mixtures and number writing of the pump calculator (see infusion_mix.h).
#include "lib/calc/infusion_mix.h"

#include <algorithm>
#include <cmath>

#include "lib/calc/round.h"
#include "lib/text/jsnum.h"

namespace tivra {

// Lists the containers a product offers and finds how many of them make a pump mixture of a
// default concentration. containersFor turns ampules, or failing them a powder container, into
// volumes and amounts. stdDilution takes that list, tries several fits in turn and returns an
// index into it, so callers must keep the list's order. Amounts are in mg, or in units for a units
// product, and the text helpers take a flag to tell them apart.
bool isUnitsProduct(const Product& p) { return p.units_per_ml && !p.mg_per_ml; }

std::string infTrim(double x) { return jsPlainString(jsRound(x * 1000) / 1000); }

std::string infMgText(double mg) {
  auto two = [](double v) { return infTrim(jsRound(v * 100) / 100); };
  if (mg >= 1000) return two(mg / 1000) + " g";
  if (mg < 1) return two(mg * 1000) + " mcg";
  return two(mg) + " mg";
}

std::string infAmountText(double amount, bool units) {
  return units ? infTrim(jsRound(amount * 100) / 100) + " U" : infMgText(amount);
}

std::string infConcText(std::optional<double> conc, bool units, const std::string& rateUnit) {
  if (!conc) return "—";
  if (units) return infTrim(*conc) + " U/mL";
  if (rateUnit.rfind("mcg", 0) == 0) return infTrim(*conc * 1000) + " mcg/mL";
  return jsPlainString(displayValue(*conc, 3)) + " mg/mL";
}

std::vector<InfContainer> containersFor(const Product& p) {
  std::vector<InfContainer> out;
  bool units = isUnitsProduct(p);
  OptNum conc = units ? p.units_per_ml : p.mg_per_ml;
  if (conc && *conc > 0 && !p.ampules.empty()) {
    for (const Ampule& a : p.ampules) {
 double ml = a.ml.value_or(0);
      // Ampules without a positive volume are skipped. If none remains, the powder branch below is
      // tried, and the list may end up empty.
      if (!(ml > 0)) continue;
      double amount = ml * *conc;
      out.push_back({ml, amount, units, infTrim(ml) + " mL " + a.unit + " · " + infAmountText(amount, units)});
    }
    if (!out.empty()) return out;
  }
  if (p.per_container && p.per_container->mg.value_or(0) > 0)
    out.push_back({0, *p.per_container->mg, false,
                   "1" + p.per_container->unit + " · " + infMgText(*p.per_container->mg) + " (용해)"});
  return out;
}

bool isSyringePump(const std::string& id) {
  static const std::vector<std::string> ids = {
      "inj_midazolam", "inj_propofol",   "inj_insulin_regular", "inj_nicardipine", "inj_ketamine",
      "inj_fentanyl",  "inj_morphine",   "inj_labetalol",       "inj_heparin",     "inj_rocuronium",
      "inj_vasopressin", "inj_octreotide", "inj_esomeprazole",  "inj_furosemide",  "inj_lidocaine",
      "inj_magnesium", "inj_diltiazem"};
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::optional<StdMix> stdDilution(const Drug& drug, const InfusionDefault& def, const std::vector<InfContainer>& cs) {
  if (cs.empty() || !def.amount) return std::nullopt;
  double amount = *def.amount;
  std::string unit = def.unit.value_or("mg");
  // Masses are brought to mg to match the container amounts; a unit other than mcg or g leaves the
  // number as it is.
  if (unit == "mcg") amount /= 1000;
  else if (unit == "g") amount *= 1000;
  // A missing or zero total counts as 1 mL, which avoids a division by zero and reads the amount
  // as per mL.
  double total = def.total_ml && *def.total_ml != 0 ? *def.total_ml : 1;
  double perMl = amount / total;
  if (!(perMl > 0)) return std::nullopt;
  if (def.neat) return StdMix{0, 1, 0, true, "ok"};
  std::vector<double> vols = isSyringePump(drug.id) ? std::vector<double>{50, 100, 250}
                                                    : std::vector<double>{250, 100, 500, 50};
  // A container within 2 % of the target concentration is used undiluted, in the number that fills
  // the first preferred volume: 5 mL ampules for 50 mL give 10.
  for (size_t i = 0; i < cs.size(); ++i) {
    const InfContainer& c = cs[i];
    if (c.ml > 0 && std::abs(c.amount / c.ml - perMl) <= perMl * 0.02)
      return StdMix{i, std::max(1.0, jsRound(vols[0] / c.ml)), 0, true, "ok"};
  }
  // Units products may use part of a container. The drawn volume must be at least 0.5 mL, within
  // 0.02 mL of a 0.5 mL multiple, and fit in one container. For 1 U/mL from a 10 mL container of
  // 100 U/mL, 100 mL needs 1 mL, so the count is 0.1.
  if (cs[0].units && cs[0].ml > 0) {
    double perMlStock = cs[0].amount / cs[0].ml;
    for (double v : {100.0, 50.0, 250.0}) {
      double stockMl = perMl * v / perMlStock;
      double halves = stockMl / 0.5;
      if (stockMl >= 0.5 && std::abs(halves - jsRound(halves)) * 0.5 <= 0.02 && stockMl <= cs[0].ml)
        return StdMix{0, stockMl / cs[0].ml, v, false, "ok"};
    }
  }
  // Volume is the outer loop, so an earlier volume wins over an earlier container. The count must
  // lie within 0.02 of a whole number.
  for (double v : vols)
    for (size_t i = 0; i < cs.size(); ++i) {
      double n = perMl * v / cs[i].amount;
      if (n >= 1 - 0.02 && std::abs(n - jsRound(n)) <= 0.02) return StdMix{i, jsRound(n), v, false, "ok"};
    }
  // With no fit, the count is rounded to at least one container. The concentration may then miss
  // the target, which "off" tells the caller.
  return StdMix{0, std::max(1.0, jsRound(perMl * vols[0] / cs[0].amount)), vols[0], false, "off"};
}

}  // namespace tivra
