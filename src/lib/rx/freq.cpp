// Frequency words of a prescription line (see freq.h).
#include "lib/rx/freq.h"

#include <cmath>

#include "lib/calc/labels.h"
#include "lib/calc/regimen.h"
#include "lib/text/jsnum.h"
#include "lib/rx/amount.h"

namespace tivra {
namespace {

// Reads both ends without a check, so a caller must have tested present() first.
Pair pairOf(const NumRange& r) { return {*r.lo, *r.hi}; }
bool has(const std::string& s, const char* w) { return s.find(w) != std::string::npos; }
bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
std::string timesText(Pair t) { return fmtRange(t); }

// Times a day and amount bands both take precedence over an interval, so a regimen that has either
// is not worded as an interval here.
bool isIntervalRegimen(const Regimen& r) {
  return r.interval_h.present() && !r.times_per_day.present() && r.amount_bands.empty();
}

// The times a day of a line: the regimen's, else an age band's.
std::optional<Pair> timesOfLine(const Regimen& r, const DoseLine& d) {
  if (r.times_per_day.present()) return pairOf(r.times_per_day);
  if (!r.interval_h.present() && d.timesPerDay) return d.timesPerDay;
  return std::nullopt;
}

}  // namespace

// The cases go from the most specific to the plainest: infusion, amount bands, interval, times a
// day, then only "필요시" or the timing. Other code reads this wording back: fitFreqToDailyCap,
// lineFor, plainFreq and emrFreq look for its exact forms, so a change here must be made there
// too.
std::string freqOf(const Regimen& r, const DoseLine& d) {
  std::string at = r.timing ? " " + *r.timing : "";
  std::string prn = r.prn ? " 필요시" : "";
  if (r.ml_per_kg.present() && (r.over_hours || d.overHours))
    return jsPlainString(r.over_hours ? *r.over_hours : *d.overHours) + "시간에 걸쳐";
  // With amount bands the frequency comes from the dose line, whose times a day are taken before
  // its interval.
  if (!r.amount_bands.empty()) {
    std::string s;
    if (d.timesPerDay)
      s = "1일 " + timesText(*d.timesPerDay) + "회";
    else if (d.intervalH)
      s = intervalLabel(*d.intervalH);
    s += at + prn;
    if (d.amountNote) s += " (" + *d.amountNote + ")";
    return s;
  }
  if (isIntervalRegimen(r)) {
    Pair iv = pairOf(r.interval_h);
    std::string s = intervalLabel(iv) + at + prn;
    // The limit is added only when the shortest interval is under 24 hours, as in "6~8시간 간격 필요시
    // (하루 4회까지)".
    if (r.max_times_per_day && iv.first < 24) s += " (하루 " + jsPlainString(*r.max_times_per_day) + "회까지)";
    return s;
  }
  if (auto t = timesOfLine(r, d)) {
    bool onceADay = t->first == 1 && t->second == 1;
    // One dose a day is worded as a single "1회" when the label says "(1회)" or the duration is
    // exactly one day. lineFor looks for this "1회" at the start and then writes no days.
    bool oneDay = d.durationDays && d.durationDays->first == 1 && d.durationDays->second == 1;
    if (onceADay && (has(r.label, "(1회)") || oneDay)) {
      std::string s = "1회" + at;
      if (r.repeat_after_days) s += ", " + jsPlainString(*r.repeat_after_days) + "일 뒤 1회 더";
      return s;
    }
    return "1일 " + timesText(*t) + "회" + at + prn;
  }
  if (r.prn) return r.timing ? *r.timing + " 필요시" : "필요시";
  return r.timing.value_or("");
}

void fitFreqToDailyCap(RxLine& line, const Regimen& r, const DoseLine& d, const CapFit& fit,
                       const std::string& displayUnit) {
  auto cap = dailyCapMg(r, d.weightUsed);
  // Without a daily maximum or known milligrams there is nothing to compare, and the frequency
  // stays as freqOf wrote it.
  if (!cap || !fit.shownMg) return;
  const double shown = *fit.shownMg;
  const std::string capText = " (하루 최대 " + mgLabel(cap->mg, displayUnit) + ")";
  if (isIntervalRegimen(r)) {
    double shortest = *r.interval_h.lo;
    if (shortest >= 24 || !(shortest > 0)) return;
    // Without a stated limit, the doses that fit into a day follow from the shortest interval:
    // every 6 to 8 hours gives floor(24 / 6) = 4.
    double max = r.max_times_per_day ? *r.max_times_per_day : std::floor(24 / shortest);
    double n = timesWithinDailyCap(max, shown, r, d.weightUsed, fit.firstMg);
    if (n >= max) return;
    // Below one there is no count of doses to write, so the maximum itself is stated in
    // milligrams.
    if (n < 1) {
      line.freq += capText;
      return;
    }
    std::string now = "(하루 " + jsPlainString(n) + "회까지)";
    if (r.max_times_per_day) {
      // This must repeat the words of freqOf exactly, number format included. If they are not
      // found, the frequency stays unchanged.
      std::string was = "(하루 " + jsPlainString(max) + "회까지)";
      if (size_t at = line.freq.find(was); at != std::string::npos) line.freq.replace(at, was.size(), now);
    } else {
      line.freq += " " + now;
    }
    return;
  }
  auto t = timesOfLine(r, d);
  // A line with no times, interval or bands has no count to lower. With a known first dose the
  // maximum is given in tablets, else in millilitres, else in milligrams.
  if (!t && !r.interval_h.present() && r.amount_bands.empty()) {
    if (!fit.firstMg) return;
    auto inProduct = dailyCapInProduct(cap->mg, fit.product, fit.whole);
    if (inProduct && inProduct->tablets)
      line.freq += " (하루 " + fmtTabs(*inProduct->tablets) + fit.unit + "까지)";
    else if (inProduct && inProduct->ml)
      line.freq += " (하루 " + fmtNum(*inProduct->ml) + " mL까지)";
    else
      line.freq += capText;
    return;
  }
  if (!t) return;
  double n = timesWithinDailyCap(t->second, shown, r, d.weightUsed, fit.firstMg);
  if (n >= t->second) return;
  std::string head = "1일 " + timesText(*t) + "회";
  // Only the upper end is lowered, so 2 to 4 times a day with room for 3 becomes 2 to 3. If fewer
  // fit than the lower end, or the frequency does not begin with the times, the words stay and the
  // maximum is added behind them.
  if (n >= t->first && startsWith(line.freq, head)) {
    line.freq.replace(0, head.size(), "1일 " + timesText({t->first, n}) + "회");
    return;
  }
  line.freq += capText;
}

}  // namespace tivra
