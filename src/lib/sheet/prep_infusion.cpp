// The continuous-infusion line: the mixture, the stock volume drawn, the final concentration and
// the pump rates of the start dose, the range and the maximum.
#include <algorithm>

#include "lib/calc/rates.h"
#include "lib/calc/round.h"
#include "lib/sheet/prep_steps.h"
#include "lib/sheet/prep_units.h"

namespace tivra::prep_detail {

void buildInfusion(PrepLine& l, const Row& row, OptNum w, const PrepOptions& opts) {
  const RowInfusion& inf = *row.infusion;
  std::vector<Mix> mixes;
  if (inf.mix) mixes.push_back(*inf.mix);
  mixes.insert(mixes.end(), inf.altMixes.begin(), inf.altMixes.end());
  const Mix* mix = inf.mix ? &*inf.mix : nullptr;
  if (opts.mixId)
    if (auto it = std::find_if(mixes.begin(), mixes.end(), [&](const Mix& m) { return m.id == *opts.mixId; });
        it != mixes.end())
      mix = &*it;
  if (!l.product) {
    l.hidden = "needProduct";
    return;
  }
  const SheetProduct& p = *l.product;
  if (!mix || !(mix->totalMl && *mix->totalMl > 0) || !(p.conc > 0) || !inf.start) {
    l.hidden = HIDDEN_RATE;  // no mixture to make up or no start dose: no rate to give
    return;
  }
  auto wanted = doseInProductUnit(mix->perKgAmount && w ? *mix->perKgAmount * *w : mix->fixedAmount.value_or(0),
                                  mix->amountUnit, p.concUnit);
  if (!wanted) {  // a mixture counted in a unit this product cannot be measured in
    l.hidden = HIDDEN_PRODUCT_UNIT;
    return;
  }
  double amount = *wanted;

  double rawMl = roundDose(amount / p.conc, RoundKind::injMl);
  double drawn = atMilli(rawMl * p.conc);
  double totalMl = *mix->totalMl;
  double mixConc = drawn / totalMl;
  // The rate functions count milligrams (or the product's own unit) per mL.
  double rateConc = productAmountInDoseUnit(mixConc, "mg", p.concUnit).value_or(mixConc);

  PrepInfusion out;
  out.mix = *mix;
  out.mixes = mixes;
  out.drugAmount = productAmountInDoseUnit(drawn, mix->amountUnit, p.concUnit).value_or(drawn);  // the mixture's unit
  out.rawMl = rawMl;
  out.totalMl = totalMl;
  out.unit = inf.unit;
  out.startDose = inf.start;
  out.range = inf.range;
  out.max = inf.max;
  out.startMlh = rateToMlh(*inf.start, inf.unit, rateConc, w);
  out.perMlh = perMlhDose(inf.unit, rateConc, w);
  if (inf.range) {
    auto lo = rateToMlh(inf.range->first, inf.unit, rateConc, w), hi = rateToMlh(inf.range->second, inf.unit, rateConc, w);
    if (lo && hi) out.rangeMlh = Pair{*lo, *hi};
  }
  if (inf.max) out.maxMlh = rateToMlh(*inf.max, inf.unit, rateConc, w);
  if (p.concUnit == "mg/mL" && mixConc < 1) out.finalConc = Figure{displayValue(mixConc * 1000), "mcg/mL"};
  else out.finalConc = Figure{displayValue(mixConc), p.concUnit};

  if (!out.startMlh) {
    // A rate the pump functions cannot form (unknown unit): no number at all, never "0 mL/h".
    l.hidden = HIDDEN_RATE;
    return;
  }
  l.dose = inf.start;
  l.drawMl = rawMl;
  if (unitsNeeded(rawMl, p.ampMl) > 5) addFlag(l, "manyAmps");
  if (toMilli(rawMl) > toMilli(totalMl)) addFlag(l, "mixOverVolume");
  l.hero = Figure{*out.startMlh, "mL/h"};
  l.infusion = out;
  if (!verifyPrepLine(l)) addFlag(l, "backcalcMismatch");
}

}  // namespace tivra::prep_detail
