// Builds one preparation line: product, patient flags, blocks, dosing weight, then the kind's
// computation (equipment, energy, fluid, infusion, bolus), then severity and the copy rule.
#include "lib/sheet/prep.h"

#include <algorithm>

#include "lib/calc/airway.h"
#include "lib/calc/energy.h"
#include "lib/calc/round.h"
#include "lib/sheet/prep_steps.h"

namespace tivra {

using namespace prep_detail;

bool PrepLine::hasFlag(const std::string& f) const { return std::find(flags.begin(), flags.end(), f) != flags.end(); }

// Either sign is enough by itself. The age bound is inclusive and the weight bound is not: 180
// months is adult, 40 kg alone is not. With both unknown the answer is false.
bool isAdultBy(OptNum age, OptNum w) {
  return (age && *age >= ADULT_AGE_MONTHS) || (w && *w > ADULT_WEIGHT_KG);
}

// Tries a single choice first, then the id asked for, then the hospital's list. If none settles
// it, product stays null and choices lets the caller ask. The pointers are the map's own, so the
// products must outlive every line built from them.
ResolvedProduct resolveProduct(const Row& row, const ProductMap& products, const PrepOptions& opts) {
  ResolvedProduct r;
  for (auto& id : row.products)
    if (auto it = products.find(id); it != products.end() && it->second) r.choices.push_back(it->second);
  if (r.choices.size() == 1) {
    r.product = r.choices[0];
    return r;
  }
  if (opts.productId)
    for (auto* p : r.choices)
      if (p->id == *opts.productId) {
        r.product = p;
        return r;
      }
  // The hospital's list decides only when exactly one choice is on it; with two or more the
  // product stays open.
  if (!opts.hospitalProducts.empty()) {
    const SheetProduct* only = nullptr;
    int n = 0;
    for (auto* p : r.choices)
      if (std::find(opts.hospitalProducts.begin(), opts.hospitalProducts.end(), p->id) != opts.hospitalProducts.end()) {
        only = p;
        ++n;
      }
    if (n == 1) r.product = only;
  }
  return r;
}

// With bands below 12 months at 5 and below 72 months at 10, and a row max of 20, age 12 months
// gives 10. With the age unknown, a child gets 5 and an adult 20.
OptNum maxFor(const Row& row, OptNum age, bool adult) {
  if (row.maxByAge.empty()) return row.max;
  if (age) {
    // The first band above the age is returned, so maxByAge must be sorted by rising belowMonths.
    for (auto& c : row.maxByAge)
      if (c.belowMonths > *age) return c.max;
    return row.max;
  }
  // Without an age, the lowest cap among the bands the patient could still fall in is taken,
  // together with the row's own max.
  double youngest = adult ? ADULT_AGE_MONTHS : 0;
  OptNum cap = row.max;
  for (auto& c : row.maxByAge)
    if (c.belowMonths > youngest && (!cap || c.max < *cap)) cap = c.max;
  return cap;
}

namespace {

void copyRow(PrepLine& l, const Row& row, const PrepPatient& p, const ResolvedProduct& rp, bool adult) {
  l.rowId = row.id;
  l.sNo = row.sNo;
  l.sourceUrl = row.sourceUrl;
  l.status = row.status;
  l.kind = row.rule.kind;
  l.route = row.rule.route;
  l.item = row.item;
  l.repeat = row.repeat;
  l.site = row.site;
  l.note = row.note;
  l.text = row.text;
  l.short_ = row.short_;
  l.ruleText = row.ruleText;
  l.adultMax = row.adultMax;
  l.tags = row.tags;
  l.product = rp.product;
  l.productChoices = rp.choices;
  // While the product is still open, the first choice's generic name stands in, and the row's item
  // is used if there are no choices.
  l.drug = rp.product ? rp.product->generic : !rp.choices.empty() ? rp.choices[0]->generic : row.item;
  // This is the actual weight, which the infusion, fluid and energy back-checks multiply by. A
  // separate dosing weight is kept in dosingWeight.
  l.weightKg = p.weightKg;
  l.weightSource = p.weightSource;
  l.rule = PrepRule{row.rule.perKg, row.rule.fixed, row.rule.unit, row.rule.range};
  // Stays the row's unit even when buildBolus replaces rule with a typed order, because the floor
  // and the cap are counted in it.
  l.doseUnit = row.rule.unit;
  l.max = maxFor(row, p.ageMonths, adult);
}

// Judges the sheet row alone. A per-kg order typed on a fixed-dose row passes here and is stopped
// in buildBolus instead.
bool needsWeight(const Row& row) {
  const std::string& k = row.rule.kind;
  return row.rule.perKg || k == "infusion" || k == "energy" ||
         (k == "equip" && row.equip && row.equip->basis == "weight");
}

void buildEquip(PrepLine& l, const Row& row, const PrepPatient& p, OptNum w) {
  if (!row.equip) return;
  const RowEquip& e = *row.equip;
  std::string formula = e.formula.value_or("");
  if (formula == "ettDepthAge") {
    if (!p.ageMonths) {
      l.hidden = "needAge";
      return;
    }
    if (auto d = ettDepthByAge(*p.ageMonths)) l.hero = Figure{*d, e.unit.value_or("cm")};
    return;
  }
  if (formula == "ettCuffed" || formula == "ettUncuffed" || formula == "ettDepthOral") {
    if (!p.ageMonths) {
      l.hidden = "needAge";
      return;
    }
    auto s = ettSizes(*p.ageMonths);
    if (!s) return;  // from 144 months: the row's text only
    if (formula == "ettCuffed") l.hero = Figure{s->cuffed, e.unit.value_or("mm")};
    else if (formula == "ettUncuffed") l.hero = Figure{s->uncuffed, e.unit.value_or("mm")};
    else l.hero = Figure{s->cuffedDepth, e.unit.value_or("cm")};
    return;
  }
  // Reached when no known formula applies. Any basis other than "age" is looked up by weight.
  if (!e.bands.empty()) {
    OptNum x = e.basis == "age" ? p.ageMonths : w;
    if (!x) {
      l.hidden = e.basis == "age" ? "needAge" : "needWeight";
      return;
    }
    // Bands include lo and exclude hi, so with bands 5 to 10 and 10 to 15 a value of 10 falls in
    // the second only.
    auto b = std::find_if(e.bands.begin(), e.bands.end(),
                          [&](const EquipBand& b) { return b.lo <= *x && *x < b.hi; });
    l.text = b != e.bands.end() ? b->text : "이 체중 · 나이는 원문 구간 밖 – 기기 표를 확인하세요";
  }
}

void buildEnergy(PrepLine& l, const Row& row, double w, const PrepOptions& opts) {
  if (!row.energy) return;
  const RowEnergy& e = *row.energy;
  PrepEnergy out;
  for (int k = 1; k <= 3; ++k) {
    out.shocks[k - 1] = shockJoules(w, k, e.perKgByShock, e.maxPerKg.value_or(0), e.adultJ.value_or(0), opts.defibSteps);
    // A list shorter than three repeats its last value: 2 and 4 J/kg become 2, 4, 4.
    if (!e.perKgByShock.empty()) out.perKg[k - 1] = e.perKgByShock[std::min<size_t>(k - 1, e.perKgByShock.size() - 1)];
  }
  // With 10 J/kg at 18 kg and an adult energy of 360 J the cap is 180 J.
  out.capJ = std::min(e.maxPerKg.value_or(0) * w, e.adultJ.value_or(0));
  out.deviceSteps = !opts.defibSteps.empty();
  out.sync = e.sync;
  l.energy = out;
  l.hero = Figure{out.shocks[0], "J"};
  // Runs after energy and hero are stored, since verifyPrepLine accepts an energy line that has no
  // energies yet.
  if (!verifyPrepLine(l)) addFlag(l, "backcalcMismatch");
}

void buildFluid(PrepLine& l, const Row& row, OptNum w) {
  double raw = row.rule.perKg && w ? *row.rule.perKg * *w : row.rule.fixed.value_or(0);
  // Keeps the amount before the cap: 30 mL/kg at 18 kg stays 540 here even when a max of 500 adds
  // maxApplied.
  l.rawDose = atMilli(raw);
  double volume = roundDose(raw, RoundKind::injMl, row.max);
  if (row.max && raw > *row.max) addFlag(l, "maxApplied");
  l.fluidMl = l.dose = volume;
  l.hero = Figure{volume, "mL"};
  if (!verifyPrepLine(l)) addFlag(l, "backcalcMismatch");
}

}  // namespace

// The gates run in a fixed order and the first reason found is the one shown. Every exit goes
// through finish, which sets severity and copyBlocked; a return without it would leave the line
// "ok" and copyable.
PrepLine buildPrepLine(const Row& row, const PrepPatient& p, const ProductMap& products, const PrepOptions& opts) {
  PrepLine l;
  OptNum w = p.weightKg;
  // An explicit adult mark overrides what age and weight suggest.
  bool adult = p.adult ? *p.adult : isAdultBy(p.ageMonths, w);
  copyRow(l, row, p, resolveProduct(row, products, opts), adult);

  // Set before the gates, so hidden lines carry these flags too. Alone, an estimated weight gives
  // gray, an age mismatch orange, and an implausible weight red, which blocks copying.
  if (p.weightSource == "추정") addFlag(l, "estimatedWeight");
  if (p.weightGuard == "orange") addFlag(l, "ageWeightMismatch");
  if (w && *w > IMPLAUSIBLE_KG && !p.weightConfirmed) addFlag(l, "implausibleWeight");

  const std::string& kind = row.rule.kind;
  if (kind == "info" || kind == "vital") return finish(l), l;
  // An impossible number of the row or of its product hides the line, whatever the patient.
  const SheetProduct* lp = lineProduct(l);
  if (!row.faults.empty() || (lp && !lp->faults.empty())) {
    // A fault of the row is reported before one of the product, and the text names the drug or the
    // product accordingly.
    const DataFault& f = !row.faults.empty() ? row.faults.front() : lp->faults.front();
    l.dataError = dataErrorText(row.faults.empty() ? lp->name : l.drug, f);
    return l.hidden = HIDDEN_DATA_ERROR, finish(l), l;
  }
  if (row.ageBlock && p.ageMonths && *p.ageMonths < *row.ageBlock) return l.hidden = "ageBlocked", finish(l), l;
  // A known age decides alone: 4.5 kg at 2 months passes. Without an age, the neonate mark or a
  // weight under 5 kg blocks.
  if (row.neonateBlock && (p.ageMonths ? *p.ageMonths < 1 : (p.neonate || (w && *w < 5))))
    return l.hidden = "ageBlocked", finish(l), l;
  // Comes after the age blocks, so a blocked patient is not asked for a weight first. A weight of
  // zero counts as missing.
  if (needsWeight(row) && !(w && *w > 0)) return l.hidden = "needWeight", finish(l), l;
  // Applies to fixed doses as well, until the weight is confirmed.
  if (p.weightGuard == "red" && !p.weightConfirmed) return l.hidden = "weightRed", finish(l), l;

  // Only buildBolus receives wd; the other kinds work from the actual weight.
  OptNum wd = w;
  if (!row.obeseWeight.empty() && w) {
    DosingWeight d = pickDosingWeight(row.obeseWeight, *w, p.heightCm, p.sex);
    if (d.need) return l.hidden = "needSex", finish(l), l;
    l.dosingWeight = d;
    wd = d.kg;
  }

  // The energy branch may read *w because needsWeight has already stopped energy rows without a
  // weight.
  if (kind == "equip") buildEquip(l, row, p, w);
  else if (kind == "energy" && row.energy) buildEnergy(l, row, *w, opts);
  else if (kind == "fluid") buildFluid(l, row, w);
  else if (kind == "infusion" && row.infusion) buildInfusion(l, row, w, opts);
  else buildBolus(l, row, wd, opts);
  // Must come last, because severity is worked out from the flags and hidden reason the builders
  // have just set.
  finish(l);
  return l;
}

}  // namespace tivra
