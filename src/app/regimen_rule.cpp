// Regimen summaries of the regimen table (see regimen_rule.h).
#include "app/regimen_rule.h"

#include <vector>

#include "lib/calc/labels.h"
#include "lib/calc/patient.h"
#include "lib/rx/build.h"
#include "lib/rx/words.h"
#include "lib/text/jsnum.h"

namespace tivra {

namespace {

// Turns a regimen's optional fields into short Korean phrases and joins them into one line.
// regimenRule leads: it collects age, amounts, frequency, timing, titration, ceilings and duration
// in reading order, drops empty parts, and lets regimenIsSingle choose the wording for frequency
// and duration. titrationRule can also be called by itself, while regimenIsChild builds no text
// and yields a flag. Nothing is kept between calls.
std::string pair(const NumRange& r) {
  if (!r.present()) return {};
  return r.single() ? jsPlainString(*r.lo) : jsPlainString(*r.lo) + "~" + jsPlainString(*r.hi);
}

std::string unitOf(const std::optional<std::string>& u) { return u.value_or(""); }

// Reads both bounds unchecked, so callers test present() first.
std::string mgRange(const NumRange& r, const std::optional<std::string>& unit) {
  return mgRangeLabel(*r.lo, *r.hi, unitOf(unit));
}

bool repeats(const Regimen& r) { return r.repeat_after_days.has_value(); }

std::string ageText(const Regimen& r) {
  if (!r.adult && !r.min_age_months && !r.max_age_months) return {};
  std::optional<double> low = r.min_age_months;
  // An adult regimen without a stated minimum still gets a lower bound in its text; a stated
  // minimum wins.
  if (!low && r.adult) low = ADULT_MONTHS;
  if (low && r.max_age_months) return formatAge(*low) + " 이상 · " + ageUpto(*r.max_age_months);
  if (low) return formatAge(*low) + " 이상";
  // Safe to dereference: the first test ruled out all three fields missing, and without a lower
  // bound only the maximum can be left.
  return ageUpto(*r.max_age_months);
}

std::string amountBands(const Regimen& r) {
  std::vector<std::string> parts;
  for (const AmountBand& b : r.amount_bands) {
    std::string unit = b.unit.value_or("");
    // mL and g stand apart from the number, other units attach to it: 5 to 10 gives "5~10 mL" but
    // "5~10포".
    std::string s = b.label + " " + pair(b.amount) + (unit == "mL" || unit == "g" ? " " : "") + unit;
    if (b.times_per_day.present()) s += " 1일 " + pair(b.times_per_day) + "회";
    else if (b.interval_h.present()) s += " " + intervalLabel({*b.interval_h.lo, *b.interval_h.hi});
    parts.push_back(s);
  }
  return joinTexts(parts, " / ");
}

}  // namespace

bool regimenIsSingle(const Regimen& r) {
  if (!r.times_per_day.single() || *r.times_per_day.lo != 1) return false;
  // The "(1회)" label replaces the one-day duration test, not the once-a-day test above: at twice a
  // day the result is already false.
  return (r.duration_days.single() && *r.duration_days.lo == 1) || contains(r.label, "(1회)");
}

std::string titrationRule(const Regimen& r, const std::optional<std::string>& displayUnit) {
  std::vector<std::string> steps;
  for (const TitrationStep& s : r.titration) {
    std::vector<std::string> parts;
    // A step's own label takes the place of its milligram range, so the two are not shown
    // together.
    if (s.label) parts.push_back(*s.label);
    else if (s.mg_per_dose.present()) parts.push_back(mgRange(s.mg_per_dose, displayUnit));
    if (s.times_per_day) parts.push_back("1일 " + jsPlainString(*s.times_per_day) + "회");
    if (s.days.present()) parts.push_back("(" + pair(s.days) + "일)");
    steps.push_back(joinTexts(parts, " "));
  }
  if (steps.empty()) return {};
  return "적정 " + joinTexts(steps, " → ");
}

std::string regimenRule(const Regimen& r, const std::optional<std::string>& displayUnit) {
  std::vector<std::string> parts;
  auto add = [&](const std::string& s) {
    if (!s.empty()) parts.push_back(s);
  };
  add(ageText(r));
  if (r.fixed) add("1회 " + r.fixed->amount);
  if (r.first_dose) add("첫 회 " + mgLabel(*r.first_dose, unitOf(displayUnit)));
  if (r.mg_per_dose.present()) add("1회 " + mgRange(r.mg_per_dose, displayUnit) + " (고정 용량)");
  if (r.mg_per_kg_dose.present()) add(pair(r.mg_per_kg_dose) + " mg/kg/회");
  if (r.mg_per_kg_day.present()) add(pair(r.mg_per_kg_day) + " mg/kg/일");
  if (r.ml_per_kg.present()) add(pair(r.ml_per_kg) + " mL/kg");
  if (!r.age_bands.empty()) add("연령 구간 고정 용량");
  add(amountBands(r));
  bool single = regimenIsSingle(r);
  // A single dose with repeat_after_days 14 reads "1회, 14일 뒤 1회 더". The repeat is told here, so
  // the duration and repeat lines below exclude single regimens.
  if (single) add(repeats(r) ? "1회, " + jsPlainString(*r.repeat_after_days) + "일 뒤 1회 더" : "1회");
  else if (r.times_per_day.present()) add("1일 " + pair(r.times_per_day) + "회");
  if (r.interval_h.present()) add(intervalLabel({*r.interval_h.lo, *r.interval_h.hi}));
  if (r.timing) add(*r.timing);
  add(titrationRule(r, displayUnit));
  if (r.max_mg_per_dose) add("1회 최대 " + jsPlainString(*r.max_mg_per_dose) + " mg");
  if (r.max_mg_per_kg_day) add("1일 최대 " + jsPlainString(*r.max_mg_per_kg_day) + " mg/kg");
  if (r.max_mg_per_day) add("1일 최대 " + jsPlainString(*r.max_mg_per_day) + " mg");
  // With a repeat dose the duration is left out and the next line gives the gap instead.
  if (!single && !repeats(r) && r.duration_days.present()) add(pair(r.duration_days) + "일");
  if (!single && repeats(r)) add(jsPlainString(*r.repeat_after_days) + "일 뒤 1회 더");
  return joinTexts(parts, " · ");
}

bool regimenIsChild(const Regimen& r) {
  if (r.adult) return false;
  // A child word in the label decides before the ages and the dose basis are looked at, but after
  // the adult flag.
  for (const char* w : {"소아", "어린이", "영아", "유아", "신생아", "청소년"})
    if (contains(r.label, w)) return true;
  if (r.max_age_months && *r.max_age_months < ADULT_RX_MONTHS) return true;
  bool perKg = r.mg_per_kg_dose.present() || r.mg_per_kg_day.present() || r.ml_per_kg.present();
  // A missing minimum age counts as a child's here; 143 months still does, 144 does not.
  return perKg && !r.mg_per_dose.present() && !(r.min_age_months && *r.min_age_months >= ADULT_MONTHS);
}

}  // namespace tivra
