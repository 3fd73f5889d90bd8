// The dose cell (see dose_text.h).
#include "app/dose_text.h"

#include <vector>

#include "lib/calc/labels.h"
#include "lib/calc/round.h"
#include "lib/pick/counts.h"
#include "lib/pick/forms.h"
#include "lib/rx/words.h"
#include "lib/text/jsnum.h"
#include "ui/html.h"

namespace tivra {

using ui::esc;

namespace {

// Equal ends collapse to one number, so {5, 5} gives "5" and {5, 7} gives "5~7". The test is
// exact, so a caller that rounds must do it before the call, as milligrams does.
std::string range(Pair p) { return p.first == p.second ? jsPlainString(p.first) : jsPlainString(p.first) + "~" + jsPlainString(p.second); }

// Only the lower end of the interval counts: 12~24 hours is still daily, 24~48 is not. A line
// without an interval is daily.
bool daily(const DoseLine& d) { return !(d.intervalH && d.intervalH->first >= 24); }

// "1일 N회", interval, timing, days, repeat (the tail shared by every kind of line).
void schedule(const DoseLine& d, std::vector<std::string>& parts, bool withDays) {
  // From a 24-hour interval on, the per-day count is dropped, because "1일 1회" beside a 48-hour
  // interval would contradict it.
  if (d.timesPerDay && daily(d)) parts.push_back("1일 " + range(*d.timesPerDay) + "회");
  if (d.intervalH) parts.push_back(intervalLabel(*d.intervalH));
  if (d.timing) parts.push_back(*d.timing);
  (void)withDays;
}

// The joined text is escaped here, so callers push raw text into parts; escaping a part earlier
// would show its entities twice escaped. No parts means no markup, not even the line break.
std::string tail(const std::vector<std::string>& parts) {
  std::string t = joinTexts(parts, " · ");
  return t.empty() ? std::string() : "<br><small>" + esc(t) + "</small>";
}

std::string milligrams(Pair mg, const std::optional<std::string>& unit) {
  // Micrograms are used when the drug asks for them or when the upper end lies above 0 and below
  // 0.1 mg. So 0.05 mg is written as 50 mcg, while 0.05~0.2 mg stays in mg, since both ends share
  // one unit.
  bool mcg = unit == std::optional<std::string>("mcg") || (mg.second > 0 && mg.second < 0.1);
  // The conversion comes before the rounding, so roundMg works on the number that is shown.
  if (mcg) return esc(range({roundMg(mg.first * 1000), roundMg(mg.second * 1000)})) + " <small>mcg/회</small>";
  return esc(range({roundMg(mg.first), roundMg(mg.second)})) + " mg/회";
}

}  // namespace

std::string doseText(const DoseLine& d, const Product* product, const std::optional<std::string>& displayUnit,
                     const std::string& drugId) {
  if (d.blocked) return "<span class=\"muted\">계산 안 함 — " + esc(*d.blocked) + "</span>";
  std::vector<std::string> parts;
  // A total volume is a complete answer: it returns without schedule, milligrams or days, with the
  // running time added when known.
  if (d.mlTotal) {
    std::string h = "<b class=\"dose\">" + esc(range(*d.mlTotal)) + " mL</b>";
    if (d.overHours) h += " / " + esc(jsPlainString(*d.overHours)) + "시간";
    return h;
  }
  if (d.fixedAmount) {
    schedule(d, parts, true);
    // Days and a repeat exclude each other in the text; when both are set, only the repeat is
    // written.
    if (d.durationDays && !d.repeatAfterDays) parts.push_back(range(*d.durationDays) + "일");
    if (d.repeatAfterDays) parts.push_back(jsPlainString(*d.repeatAfterDays) + "일 뒤 1회 더");
    return "<b class=\"dose\">" + esc(*d.fixedAmount) + "/회</b>" + tail(parts);
  }
  std::string measured, warn;
  // The first measure present wins: mL, then tablets, then grams. The last branch is reached only
  // without a measure and explains why a product gave none.
  if (d.mlPerDose) {
    measured = esc(range(*d.mlPerDose)) + " mL/회";
    if (d.mlRaw) {
      // The unrounded volume goes through syrupMl, and the result is added in grey only if it
      // differs from the mL already shown.
      Pair practical{syrupMl(d.mlRaw->first), syrupMl(d.mlRaw->second)};
      if (practical != *d.mlPerDose) measured += " <span class=\"muted\">≈ " + esc(range(practical)) + " mL</span>";
    }
  } else if (d.tabletsPerDose) {
    std::string unit = product ? solidUnit(*product, drugId) : "정";
    measured = esc(range(*d.tabletsPerDose)) + esc(unit) + "/회";
    if (product && countMode(*product) == CountMode::single) {
      // An empty result also differs from 1, so the warning appears both when no practical count
      // exists and when the count is not exactly one.
      auto n = practicalTabs(d.tabletsPerDose->first, d.tabletsPerDose->second, CountMode::single);
      if (n != std::optional<double>(1))
        warn = "1" + unit + " 그대로만 쓰는 제품 — 나눌 수 없음 (허가: 조합·분할 투여 미확립)";
    }
  } else if (d.gPerDose) {
    measured = esc(range(*d.gPerDose)) + " g/회";
    if (product && product->mg_per_g) measured += " <span class=\"muted\">가루 " + esc(jsPlainString(*product->mg_per_g)) + " mg/g</span>";
  } else if (product && !product->mg_per_ml && !product->unit_mg) {
    warn = product->conc_note ? "이 제품은 원자료 함량 오류로 계산 제외 — 다른 제품 선택" : "이 제품은 농도 정보 없음 — 다른 제품 선택";
  }
  std::string mg = milligrams(d.mgPerDose, displayUnit);
  // Without a measured amount the milligrams take the bold place, so the cell still leads with a
  // dose.
  std::string h = measured.empty() ? "<b class=\"dose\">" + mg + "</b>" : "<b class=\"dose\">" + measured + "</b> <small>" + mg + "</small>";
  if (!warn.empty()) h += " <span class=\"warn-t\">" + esc(warn) + "</span>";
  schedule(d, parts, true);
  if (d.first) {
    std::string f = "첫 회 " + mgRangeLabel(d.first->mgPerDose.first, d.first->mgPerDose.second, displayUnit.value_or(""));
    if (d.first->capped) f += " (상한 적용)";
    parts.push_back(f);
  }
  if (d.durationDays && !d.repeatAfterDays) parts.push_back(range(*d.durationDays) + "일");
  if (d.repeatAfterDays) parts.push_back(jsPlainString(*d.repeatAfterDays) + "일 뒤 1회 더");
  if (d.bandLabel) parts.push_back(*d.bandLabel + " 구간");
  if (d.capped) parts.push_back(d.capReason.value_or("상한 적용"));
  return h + tail(parts);
}

}  // namespace tivra
