// Card weight rows (bands, caps, floors, millilitres, pump rate) and the calculation core's steps.
#include "lib/calc/weight_row.h"

#include <algorithm>

#include "lib/calc/rates.h"
#include "lib/calc/round.h"
#include "lib/text/jsnum.h"

namespace tivra {
namespace {

// Rate units and plain mL are not in the list, so computeWeightDose works out no millilitres by
// concentration for them.
bool massOrDoseUnit(const std::string& u) {
  static const char* units[] = {"mg", "mcg", "µg", "g", "U", "mg PE", "mEq"};
  return std::any_of(std::begin(units), std::end(units), [&](const char* x) { return u == x; });
}

// An absent end counts as 0, so a range with one end missing yields 0 on that side.
Pair times(const NumRange& r, double w) { return {r.lo.value_or(0) * w, r.hi.value_or(0) * w}; }

std::string plain(Pair p) {
  return p.first == p.second ? jsString(p.first) : jsString(p.first) + "~" + jsString(p.second);
}

// The amounts after bands, cap and floor, before any rounding; `banded` when a band table applies.
struct Amounts {
  Pair v{0, 0};
  bool capped = false, outOfBand = false;
};
// The order decides the result: a band table replaces the per-kg product, then the cap cuts, then
// the floor lifts, so the floor has the last word. At 70 kg, 10~15 per kg gives 700~1050, and a
// max of 800 makes it 700~800 with capped set.
Amounts amountsOf(const WeightDose& s, double w) {
  Amounts a;
  a.v = times(s.per_kg, w);
  if (!s.bands.empty()) {
    // A band excludes its lower weight and includes its upper one: with bands 10 to 20 and 20 to
    // 30, a patient of 20 kg falls in the first. An absent limit is open, and the first match
    // wins.
    auto b = std::find_if(s.bands.begin(), s.bands.end(), [&](const WeightBand& b) {
      return (!b.min_kg || *b.min_kg < w) && (!b.max_kg || *b.max_kg >= w);
    });
    // The flag marks this case, not the zero amount, because the floor below can still lift the
    // zeros. Test outOfBand before using the amount.
    if (b != s.bands.end()) a.v = {b->dose.lo.value_or(0), b->dose.hi.value_or(0)};
    else a.v = {0, 0}, a.outOfBand = true;
  }
  if (s.max) {
    if (a.v.second > *s.max) a.v.second = *s.max, a.capped = true;
    if (a.v.first > *s.max) a.v.first = *s.max;
  }
  if (s.min) {
    a.v.first = std::max(a.v.first, *s.min);
    a.v.second = std::max(a.v.second, *s.min);
  }
  return a;
}

// These are tests on the start of the word, so a longer unit beginning with mEq is recognised too.
std::string concUnitWord(const std::string& u) {
  if (u.rfind("mEq", 0) == 0) return "mEq/mL";
  if (u.rfind("mg PE", 0) == 0) return "mg PE/mL";
  if (u.rfind("U", 0) == 0 || u.rfind("단위", 0) == 0) return "단위/mL";
  return "mg/mL";
}

}  // namespace

std::optional<double> concForUnit(const std::string& unit, const Product* p, const std::string& drugId) {
  if (!p) return std::nullopt;
  if (unit == "U") return p->units_per_ml;
  // Rows in mcg, µg and g also get mg per mL; computeWeightDose makes up for it by scaling the
  // amount with f.
  if (unit == "mg" || unit == "mcg" || unit == "µg" || unit == "g") return p->mg_per_ml;
  // 1.5 mg of fosphenytoin sodium equals 1 mg PE, so 75 mg/mL becomes 50. When salt_mg_per_ml is
  // present, mg_per_ml is taken as already stated in PE and is not divided again.
  if (unit == "mg PE" && drugId == "inj_fosphenytoin" && p->mg_per_ml)
    return p->salt_mg_per_ml ? *p->mg_per_ml : round2(*p->mg_per_ml / 1.5);
  // One mEq of sodium bicarbonate is 84 mg, so 84 mg/mL gives 1 mEq/mL.
  if (unit == "mEq" && drugId == "inj_sodium_bicarbonate" && p->mg_per_ml) return round2(*p->mg_per_ml / 84);
  return std::nullopt;
}

// Takes the weight as given; the test that it is above 0 sits in calc.
WeightRowResult computeWeightDose(const WeightDose& s, double w) {
  WeightRowResult r;
  r.label = s.label;
  r.weightKg = w;
  r.unit = s.unit;
  r.note = s.note;
  // A row with a data error stops before any amount is worked out and names its first fault. The
  // amount then still holds its initial 0~0, so blocked has to be read before it.
  if (!s.faults.empty()) {
    r.blocked = dataErrorText(s.drug ? s.label + " (" + *s.drug + ")" : s.label, s.faults.front());
    return r;
  }
  Amounts a = amountsOf(s, w);
  r.capped = a.capped;
  // Volumes and pump rates are rounded down on their grids; other units are cleaned to the nearest
  // thousandth.
  auto clean = [&](double x) {
    if (s.unit == "mL") return roundDose(x, RoundKind::injMl);
    if (s.unit == "mL/h") return roundDose(x, RoundKind::mlh);
    return atMilli(x);
  };
  r.amount = {clean(a.v.first), clean(a.v.second)};
  if (a.outOfBand) {
    r.outOfBand = true;
    return r;
  }
  if (s.conc_mg_per_ml && *s.conc_mg_per_ml > 0 && massOrDoseUnit(s.unit)) {
    // Brings the amount to mg to match the concentration: 500 mcg at 0.1 mg/mL is 0.5 / 0.1 = 5
    // mL. For U, mEq and mg PE the factor is 1, so despite its name conc_mg_per_ml must hold the
    // row's own unit per mL.
    double f = s.unit == "mcg" || s.unit == "µg" ? 0.001 : s.unit == "g" ? 1000 : 1;
    auto ml = [&](double x) { return roundDose(atMilli(x) * f / *s.conc_mg_per_ml, RoundKind::injMl); };
    r.ml = Pair{ml(a.v.first), ml(a.v.second)};
  }
  if (s.infusion && s.unit == "mcg/min") {
    // Fields go in by position: weight and concentration stay empty, so calc derives the
    // concentration from the drug amount and the diluent. If that fails, mlPerHour stays absent
    // and the amount is still returned.
    InfusionInput in{a.v, "mcg/min", std::nullopt, std::nullopt, s.infusion->drug_mg, s.infusion->diluent_ml};
    CalcResult c = calc(in);
    if (c.ok) r.mlPerHour = c.value;
  }
  return r;
}

CalcResult calc(const WeightDose& s, std::optional<double> weightKg) {
  CalcResult c;
  c.unit = s.unit;
  if (!(weightKg && *weightKg > 0)) {
    c.missing = {"체중"};
    return c;
  }
  double w = *weightKg;
  WeightRowResult r = computeWeightDose(s, w);
  c.blocked = r.blocked;
  // Here ok stays false with missing empty. A weight outside the bands also leaves blocked empty,
  // so that case carries no message.
  if (r.outOfBand || r.blocked) return c;
  bool banded = !s.bands.empty();
  c.steps.push_back(CalcStep{"체중", "", {w, w}, "kg", "input"});
  // The bare product is worked out again so that the steps can show the value before cap, floor
  // and rounding.
  Pair mul = times(s.per_kg, w);
  Pair mulClean{atMilli(mul.first), atMilli(mul.second)};
  if (banded)
    c.steps.push_back(CalcStep{"체중 구간 고정 용량", "", r.amount, s.unit, "mul"});
  else
    c.steps.push_back(CalcStep{"× " + plain({s.per_kg.lo.value_or(0), s.per_kg.hi.value_or(0)}) + " " + s.unit + "/kg",
                               "", mulClean, s.unit, "mul"});
  if (r.capped) {
    c.steps.push_back(CalcStep{"상한 적용 (최대 " + jsString(*s.max) + " " + s.unit + ")", "", r.amount, s.unit, "cap"});
  } else if (!banded && (r.amount.first != mulClean.first || r.amount.second != mulClean.second)) {
    // Rounding moves amounts down, so an amount above the product must come from the floor: 2
    // mg/kg at 10 kg is 20, and a min of 50 shows the floor step. A product of 7.89 mL shown as
    // 7.8 gets the rounding step.
    if (s.min && r.amount.first > mulClean.first)
      c.steps.push_back(CalcStep{"하한 적용 (최소 " + jsString(*s.min) + " " + s.unit + ")", "", r.amount, s.unit, "cap"});
    else
      c.steps.push_back(CalcStep{"내림", "", r.amount, s.unit, "round"});
  }
  if (r.ml)
    c.steps.push_back(CalcStep{"÷ " + jsString(*s.conc_mg_per_ml) + " " + concUnitWord(s.unit) + " (내림)", "", *r.ml,
                               "mL", "div"});
  if (r.mlPerHour) {
    std::string text = s.infusion ? jsString(s.infusion->drug_mg.value_or(0)) + " mg / " +
                                        jsString(s.infusion->diluent_ml.value_or(0)) + " mL"
                                  : "";
    c.steps.push_back(CalcStep{"속도 = 시간당 양 ÷ 농도", text, *r.mlPerHour, "mL/h", std::nullopt});
  }
  c.ok = true;
  c.capped = r.capped;
  c.ml = r.ml;
  // The most practical figure becomes the value: pump rate first, then millilitres, then the plain
  // amount. The unit must change along with it, since it starts as the row's unit.
  if (r.mlPerHour) c.value = r.mlPerHour, c.unit = "mL/h";
  else if (r.ml) c.value = r.ml, c.unit = "mL";
  else c.value = r.amount;
  return c;
}

CalcResult calc(const InfusionInput& in) {
  CalcResult c;
  c.unit = "mL/h";
  std::optional<double> conc = in.conc;
  // A stated concentration takes precedence; amount and volume are used when it is absent.
  if (!conc && in.drugAmount && in.totalMl) conc = mixConcentration(in.drugAmount, in.totalMl);
  // All gaps are collected before returning, so the caller can name every missing input at once.
  if (rateNeedsWeight(in.unit) && !(in.weightKg && *in.weightKg > 0)) c.missing.push_back("체중");
  if (!in.dose) c.missing.push_back("용량");
  if (!(conc && *conc > 0)) c.missing.push_back("농도");
  if (!c.missing.empty()) return c;
  Pair dose = *in.dose;
  auto lo = infusionRate(dose.first, in.unit, *conc, in.weightKg);
  auto hi = infusionRate(dose.second, in.unit, *conc, in.weightKg);
  if (!lo || !hi) return c;  // a unit the rate table does not know: no rate, never 0 mL/h
  if (in.drugAmount && in.totalMl)
    c.steps.push_back(CalcStep{"농도 = 약 ÷ 부피", jsString(*in.drugAmount) + " ÷ " + jsString(*in.totalMl) + " mL",
                               {*conc, *conc}, rateIsUnits(in.unit) ? "U/mL" : "mg/mL", std::nullopt});
  // The dose is shortened with smart for the shown text alone; the rates above were computed from
  // the full dose.
  std::string text = plain({smart(dose.first), smart(dose.second)}) + " " + in.unit;
  if (rateNeedsWeight(in.unit)) text += " × " + jsString(*in.weightKg) + " kg";
  c.steps.push_back(CalcStep{"속도 = 시간당 양 ÷ 농도", text, {*lo, *hi}, "mL/h", std::nullopt});
  c.ok = true;
  c.value = Pair{*lo, *hi};
  return c;
}

}  // namespace tivra
