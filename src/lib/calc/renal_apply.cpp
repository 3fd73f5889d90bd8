// The regimen change of a kidney rule: referenced regimen, dose, frequency, caps, fraction, interval, days.
#include "lib/calc/renal_apply.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib/calc/round.h"

namespace tivra {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// [fewest, most] doses a day of a regimen, unrounded; nullopt when it names no frequency.
std::optional<Pair> dosesPerDay(const Regimen& r) {
  if (r.times_per_day.present()) return Pair{*r.times_per_day.lo, *r.times_per_day.hi};
  // Left unrounded so that 48 h counts as 0.5 a day; timesOf would raise it to 1 and hide a less
  // frequent regimen from applyRenal.
  if (r.interval_h.present() && *r.interval_h.lo > 0 && *r.interval_h.hi > 0)
    return Pair{24 / *r.interval_h.hi, 24 / *r.interval_h.lo};
  return std::nullopt;
}

void scale(NumRange& r, double f) {
  if (r.lo) r.lo = roundMg(*r.lo * f);
  if (r.hi) r.hi = roundMg(*r.hi * f);
}

// An absent limit counts as infinite, so the new cap takes effect; an existing lower limit is
// never raised.
OptNum lower(const OptNum& current, double cap) { return std::min(current.value_or(kInf), cap); }

}  // namespace

// Order matters: the referenced regimen comes first, then replaced values, then limits, then the
// fraction, which scales whatever dose has resulted. given itself is not changed.
Regimen applyRenal(const Regimen& given, const RenalRx& rx, const Drug& drug) {
  Regimen r = given;
  if (rx.regimenRef) {
    auto ref = std::find_if(drug.regimens.begin(), drug.regimens.end(),
                            [&](const Regimen& x) { return x.id == *rx.regimenRef; });
    if (ref != drug.regimens.end()) {
      r = *ref;
      auto refDay = dosesPerDay(*ref), givenDay = dosesPerDay(given);
      // Less often means the reference's most is below the given fewest. Every 48 h (0.5) against
      // once daily (1) keeps the reference's frequency; otherwise the given one is carried over.
      bool refLessOften = refDay && givenDay && refDay->second < givenDay->first;
      if (givenDay && !refLessOften) {
        r.times_per_day = given.times_per_day;
        r.interval_h = given.interval_h;
        r.max_times_per_day = given.max_times_per_day;
      }
    }
  }
  if (rx.mgPerDose.present()) {
    r.mg_per_dose = rx.mgPerDose;
    // Titration steps carry their own doses and would bring back the replaced amount.
    r.titration.clear();
  }
  if (rx.timesPerDay.present()) {
    r.times_per_day = rx.timesPerDay;
    r.interval_h = {};
    r.max_times_per_day.reset();
    // Age bands hold a frequency of their own, so it has to change with the regimen's.
    for (auto& b : r.age_bands) b.times_per_day = rx.timesPerDay;
  }
  if (rx.intervalH.present()) {
    r.interval_h = rx.intervalH;
    r.times_per_day = {};
    r.max_times_per_day.reset();
  }
  if (rx.firstDose) r.first_dose = rx.firstDose;
  if (rx.maxMgPerDose) r.max_mg_per_dose = lower(r.max_mg_per_dose, *rx.maxMgPerDose);
  if (rx.maxMgPerDay) {
    r.max_mg_per_day = lower(r.max_mg_per_day, *rx.maxMgPerDay);
    // regimenAtAge would put an age row's maximum over this one and undo the cap.
    r.max_mg_per_day_by_age.clear();
  }
  // Doses are scaled, but the maxima set above are not.
  if (rx.doseFraction) {
    double f = *rx.doseFraction;
    scale(r.mg_per_dose, f);
    if (r.first_dose) r.first_dose = roundMg(*r.first_dose * f);
    scale(r.mg_per_kg_dose, f);
    scale(r.mg_per_kg_day, f);
    for (auto& b : r.age_bands) scale(b.mg_per_dose, f);
    for (auto& t : r.titration) scale(t.mg_per_dose, f);
  }
  if (rx.minIntervalH && *rx.minIntervalH > 0) {
    double m = *rx.minIntervalH;
    // With a 12 h minimum, an interval of 8 h becomes 12 h, and 3–4 times a day becomes 2.
    if (r.interval_h.present()) r.interval_h = NumRange::of(std::max(*r.interval_h.lo, m), std::max(*r.interval_h.hi, m));
    double most = std::floor(24 / m);
    r.max_times_per_day = lower(r.max_times_per_day, most);
    if (r.times_per_day.present())
      r.times_per_day = NumRange::of(std::min(*r.times_per_day.lo, most), std::min(*r.times_per_day.hi, most));
  }
  // Only shortens: 7–14 days with a limit of 10 becomes 7–10.
  if (rx.maxDurationDays && r.duration_days.present())
    r.duration_days = NumRange::of(std::min(*r.duration_days.lo, *rx.maxDurationDays),
                                   std::min(*r.duration_days.hi, *rx.maxDurationDays));
  return r;
}

}  // namespace tivra
