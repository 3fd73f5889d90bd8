// The bolus line (push, bolusOver, im, in): dose with floor and cap, the product's millilitres,
// ampoule or dose dilution, intranasal split, minutes and pump rate, syringe size and drift.
#include <algorithm>
#include <cmath>

#include "lib/calc/rates.h"
#include "lib/calc/round.h"
#include "lib/sheet/prep_steps.h"
#include "lib/sheet/prep_units.h"

namespace tivra::prep_detail {
namespace {

bool sameDose(const OptNum& a, const OptNum& b) {
  if (!a || !b) return !a && !b;
  return cleanFloat(*a) == cleanFloat(*b);
}

// The tenfold dilution proposed for a volume too small to measure: one whole ampoule (or 1 mL of
// a vial of unknown size) plus nine times its volume of NS.
DilutionSuggestion tenfold(const SheetProduct& p, double d) {
  DilutionSuggestion s;
  bool vial = !(p.ampMl > 0);
  s.addMl = atMilli((vial ? 1 : p.ampMl) * 9);
  s.finalConc = p.conc / 10;
  s.drawMl = roundDose(d / s.finalConc, RoundKind::injMl);
  if (vial) s.vialMl = 1;
  return s;
}

void ampDilution(PrepLine& l, const RowDilution& dil, const SheetProduct& p, double d) {
  double toConc = *dil.toConc;
  double ratio = p.conc / toConc;
  l.drawMl = l.deliverMl = roundDose(d / toConc, RoundKind::injMl);
  double take = dil.portionMl ? *dil.portionMl : p.ampMl;
  PrepDilution out;
  out.mode = "amp";
  out.diluent = dil.diluent;
  out.finalConc = toConc;
  out.ampCount = std::max<long long>(1, unitsNeeded(*l.drawMl, take * ratio));
  out.addMl = atMilli(take * (ratio - 1)) * double(out.ampCount);
  if (dil.portionMl) out.portionMl = take * double(out.ampCount);
  out.stockConc = p.conc;
  out.stockMl = roundDose(d / p.conc, RoundKind::injMl);
  l.dilution = out;
  l.actualDose = atMilli(*l.drawMl * toConc);
}

void undiluted(PrepLine& l, const Row& row, const SheetProduct& p, double d, const PrepOptions& opts) {
  double rawMl = roundDose(d / p.conc, RoundKind::injMl);
  l.actualDose = atMilli(rawMl * p.conc);
  const auto& dil = row.dilution;
  if (dil && dil->mode == "dose" && dil->toConc && *dil->toConc > 0 && p.conc > *dil->toConc) {
    PrepDilution out;
    out.mode = "dose";
    out.diluent = dil->diluent;
    out.addMl = atMilli(rawMl * (p.conc / *dil->toConc - 1));
    out.finalConc = *dil->toConc;
    out.totalMl = atMilli(rawMl + out.addMl);
    l.dilution = out;
    l.drawMl = rawMl;
    l.deliverMl = out.totalMl;
  } else if (row.rule.route == "IN") {
    double dead = opts.deadSpaceMl.value_or(0.1);
    l.deadSpaceMl = dead;
    l.deliverMl = rawMl;
    l.drawMl = atMilli(rawMl + dead);
    l.splitNostrils = rawMl >= 0.2;
    l.perNostrilMl = l.splitNostrils ? roundDose(rawMl / 2, RoundKind::injMl) : rawMl;
    if (*l.perNostrilMl > 1) addFlag(l, "nostrilOver1mL");
    for (auto* c : l.productChoices)
      if (c != &p && c->concUnit == p.concUnit && c->conc > p.conc) {
        addFlag(l, "inWrongConc");
        break;
      }
  } else {
    l.drawMl = l.deliverMl = rawMl;
  }
  if ((!l.dilution && rawMl > 0 && rawMl < 0.1) || (rawMl == 0 && d > 0)) {
    addFlag(l, "needsDilution");
    l.dilutionSuggestion = tenfold(p, d);
  }
  if (unitsNeeded(rawMl, p.ampMl) > 5) addFlag(l, "manyAmps");
}

}  // namespace

void buildBolus(PrepLine& l, const Row& row, OptNum wd, const PrepOptions& opts) {
  OptNum perKg = row.rule.perKg, fixed = row.rule.fixed;
  if (opts.order) {
    const PrepOrder& o = *opts.order;
    l.rule = PrepRule{o.perKg, o.fixed, o.unit, std::nullopt};
    // The order's numbers in the row's dose unit; an order that cannot be converted gives no number.
    OptNum oPerKg, oFixed;
    if (o.perKg) oPerKg = convertAmount(*o.perKg, o.unit, l.doseUnit);
    if (o.fixed) oFixed = convertAmount(*o.fixed, o.unit, l.doseUnit);
    if ((o.perKg && !oPerKg) || (o.fixed && !oFixed)) {
      l.hidden = HIDDEN_ORDER_UNIT;
      return;
    }
    if (!sameDose(oPerKg, row.rule.perKg) || !sameDose(oFixed, row.rule.fixed)) addFlag(l, "orderDoseDiffers");
    perKg = oPerKg;
    fixed = oFixed;
  }
  // The product the millilitres come from: none for a row without products, or while a choice is needed.
  bool independent = row.dilution && row.dilution->productIndependent;
  const SheetProduct* p = l.productChoices.empty() || (!l.product && !independent) ? nullptr : lineProduct(l);
  if (p && !doseInProductUnit(0, l.doseUnit, p->concUnit)) {  // a dose this product cannot be measured in
    l.hidden = HIDDEN_PRODUCT_UNIT;
    return;
  }
  if (perKg && !(wd && *wd > 0)) {  // an order per kg on a fixed-dose row, without a weight
    l.hidden = "needWeight";
    return;
  }
  double raw = perKg ? *perKg * *wd : fixed.value_or(0);
  l.rawDose = atMilli(raw);
  double dose = raw;
  if (row.min && dose < *row.min) {
    dose = *row.min;
    addFlag(l, "minApplied");
  }
  if (l.max && dose > *l.max) {
    dose = *l.max;
    addFlag(l, "maxApplied");
  }
  l.dose = atMilli(dose);
  if (row.adultMax && raw > ADULT_MAX_FACTOR * *row.adultMax) addFlag(l, "adultMaxExceeded");

  if (l.productChoices.empty()) {
    l.hero = Figure{*l.dose, l.doseUnit};
    return;
  }
  if (!p) {
    l.hidden = "needProduct";
    return;
  }
  double d = *doseInProductUnit(*l.dose, l.doseUnit, p->concUnit);
  if (row.dilution && row.dilution->mode == "amp" && row.dilution->toConc && *row.dilution->toConc > 0 &&
      p->conc > *row.dilution->toConc)
    ampDilution(l, *row.dilution, *p, d);
  else if (p->conc > 0)
    undiluted(l, row, *p, d, opts);

  if (row.rule.kind == "bolusOver") {
    l.overMin = row.maxRatePerMin ? OptNum(minutesAtMaxRate(*l.dose, *row.maxRatePerMin, row.overMin.value_or(0)))
                                  : row.overMin;
    l.vials = containerCountShown(d, p->conc * p->ampMl);
    if (l.overMin && *l.overMin > 0)
      l.rateMlh = roundDose(l.deliverMl.value_or(l.drawMl.value_or(0)) * 60 / *l.overMin, RoundKind::mlh);
  }
  if (row.rule.route == "IM" && l.drawMl) {
    for (double s : {1, 3, 5, 10, 20, 50})
      if (toMilli(*l.drawMl) <= toMilli(s)) {
        l.syringeMl = s;
        break;
      }
  }
  if (l.actualDose && *l.dose > 0) {
    auto back = productAmountInDoseUnit(*l.actualDose, l.doseUnit, p->concUnit);
    if (back && (*l.dose - *back) / *l.dose > 0.05) addFlag(l, "roundingDrift");
  }
  if (!verifyPrepLine(l)) addFlag(l, "backcalcMismatch");
  if (l.drawMl) l.hero = Figure{*l.drawMl, "mL"};
}

}  // namespace tivra::prep_detail
