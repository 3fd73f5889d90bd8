// Regimen rules of the dose arithmetic (see regimen.h).
#include "lib/calc/regimen.h"

#include <algorithm>
#include <cmath>

#include "lib/text/jsnum.h"
#include "lib/text/regex.h"

namespace tivra {

namespace {
// Dereferences both ends unchecked, so callers must test present() first, as timesOf does.
Pair pairOf(const NumRange& r) { return {*r.lo, *r.hi}; }
bool positive(const std::optional<double>& v) { return v && *v > 0; }
}  // namespace

bool bandsAgeOnly(const Regimen& r) {
  // Without this, a regimen with no bands would pass the loop and regimenIsFixed would call it
  // fixed.
  if (r.age_bands.empty()) return false;
  for (const auto& b : r.age_bands)
    if (b.min_kg || b.max_kg) return false;
  return true;
}

bool regimenIsFixed(const Regimen& r) {
  return r.mg_per_dose.present() || r.fixed.has_value() || !r.amount_bands.empty() || bandsAgeOnly(r);
}

// With an age the first matching band wins, so list order decides when two inclusive bands share a
// boundary age.
const AmountBand* pickAmountBand(const std::vector<AmountBand>& bands, std::optional<double> age,
                                 std::optional<double> weightKg) {
  if (age) {
    for (const auto& b : bands)
      if (b.min_months.value_or(0) <= *age && (!b.max_months || *b.max_months >= *age)) return &b;
    // A known age outside the bands gives no band; it does not fall back to the open band below.
    return nullptr;
  }
  // An absent weight passes this test, so a patient with neither age nor weight can still get an
  // open band.
  if (weightKg && *weightKg < 40) return nullptr;
  const AmountBand* best = nullptr;
  for (const auto& b : bands)
    if (!b.max_months && (!best || b.min_months.value_or(0) < best->min_months.value_or(0))) best = &b;
  return best;
}

const AgeMaxRow* dailyMaxRowAtAge(const Regimen& r, std::optional<double> age) {
  if (!age) return nullptr;
  for (const auto& row : r.max_mg_per_day_by_age)
    if ((!row.min_months || *row.min_months <= *age) && (!row.max_months || *row.max_months >= *age)) return &row;
  return nullptr;
}

Regimen regimenAtAge(const Regimen& r, std::optional<double> age) {
  Regimen out = r;
  // dailyCapMg takes the smallest maximum, so an under-30-kg value left in place could override
  // the age row. The per-kg maximum is kept and still competes.
  if (const AgeMaxRow* row = dailyMaxRowAtAge(r, age)) {
    out.max_mg_per_day = row->mg;
    out.max_mg_per_day_under_30kg.reset();
  }
  return out;
}

Regimen titrationRegimen(const Regimen& r, const TitrationStep& step, bool first) {
  Regimen out = r;
  // The result stands for a single step, so it must not carry the step list along.
  out.titration.clear();
  if (!first) {
    out.first_dose.reset();
    out.repeat_after_days.reset();
  }
  out.mg_per_dose = step.mg_per_dose;
  // The step's count replaces the whole frequency. An old interval or count limit left behind
  // would contradict it.
  if (step.times_per_day) {
    out.times_per_day = NumRange::of(*step.times_per_day);
    out.interval_h = {};
    out.max_times_per_day.reset();
  }
  return out;
}

// low and high add up the shortest and longest days so far. Steps of 7 and then 7–14 days start on
// day 1 and day 8; the second ends on day 14–21, and a third would start on day 15–22.
std::vector<std::optional<TitrationDay>> titrationSchedule(const std::vector<TitrationStep>& steps) {
  std::vector<std::optional<TitrationDay>> out;
  double low = 0, high = 0;
  bool known = true;
  for (const auto& s : steps) {
    if (!known) {
      out.push_back(std::nullopt);
      continue;
    }
    TitrationDay d{{low, high}, {low + 1, high + 1}, std::nullopt};
    if (s.days.present()) {
      d.end = Pair{low + *s.days.lo, high + *s.days.hi};
      low += *s.days.lo;
      high += *s.days.hi;
    } else {
      // The step without days still gets its start but no end; later starts cannot be known, so
      // those entries are empty.
      known = false;
    }
    out.push_back(d);
  }
  return out;
}

std::optional<Pair> timesOf(const Regimen& r) {
  // A frequency of 0–0 counts as not given and falls through to the interval.
  if (r.times_per_day.present() && !(*r.times_per_day.lo == 0 && *r.times_per_day.hi == 0))
    return pairOf(r.times_per_day);
  if (!r.interval_h.present() || !(*r.interval_h.lo > 0) || !(*r.interval_h.hi > 0)) return std::nullopt;
  // The longest interval gives the fewest doses: 6–8 h becomes 3–4 a day. An interval above 24 h
  // would floor to 0 and is raised to 1.
  Pair t{std::max(1.0, std::floor(24 / *r.interval_h.hi)), std::max(1.0, std::floor(24 / *r.interval_h.lo))};
  if (positive(r.max_times_per_day)) {
    t.first = std::min(t.first, *r.max_times_per_day);
    t.second = std::min(t.second, *r.max_times_per_day);
  }
  return t;
}

// At 20 kg, maxima of 40 mg/kg, 1600 mg and 500 mg under 30 kg offer 800, 1600 and 500, so 500 is
// kept with its wording.
std::optional<DailyCap> dailyCapMg(const Regimen& r, std::optional<double> w) {
  std::optional<DailyCap> best;
  auto offer = [&](double mg, std::string why) {
    if (!best || mg < best->mg) best = DailyCap{mg, std::move(why)};
  };
  // A maximum that is not above 0 limits nothing (a data slip, not a limit of zero).
  if (w && positive(r.max_mg_per_kg_day))
    offer(*r.max_mg_per_kg_day * *w, "1일 최대 " + jsPlainString(*r.max_mg_per_kg_day) + " mg/kg");
  if (positive(r.max_mg_per_day)) offer(*r.max_mg_per_day, "1일 최대 " + jsPlainString(*r.max_mg_per_day) + " mg");
  if (w && *w < 30 && positive(r.max_mg_per_day_under_30kg))
    offer(*r.max_mg_per_day_under_30kg,
          "30 kg 미만 1일 최대 " + jsPlainString(*r.max_mg_per_day_under_30kg) + " mg");
  return best;
}

double timesWithinDailyCap(double times, double doseMg, const Regimen& r, std::optional<double> w,
                           std::optional<double> firstMg) {
  auto cap = dailyCapMg(r, w);
  if (!cap || !(doseMg > 0)) return times;
  // The relative margin accepts doses that fill the maximum exactly: 0.1 × 3 computes slightly
  // above 0.3.
  double lim = cap->mg * (1 + 1e-9);
  // A count that fits is returned untouched; otherwise whole doses are counted: 500 mg four times
  // against 1600 mg gives 3.
  double n = doseMg * times <= lim ? times : std::min(times, std::max(0.0, std::floor(lim / doseMg)));
  // The first dose takes one place and the rest share what remains: 800 mg first, then 500 mg,
  // under 1600 mg gives 1 + 1 = 2.
  if (firstMg && *firstMg > 0) {
    if (*firstMg > lim) return 0;
    n = std::min(n, 1 + std::floor((lim - *firstMg) / doseMg));
  }
  return n;
}

std::optional<CapInProduct> dailyCapInProduct(double capMg, const Product* p, bool whole) {
  if (!p || !(capMg > 0)) return std::nullopt;
  if (positive(p->mg_per_ml)) {
    // 1600 mg at 48 mg/mL is 33.33 mL and becomes 33. A maximum worth less than 0.5 mL yields
    // nothing instead of 0 mL.
    double ml = std::floor(capMg / *p->mg_per_ml * 2 + 1e-9) / 2;
    if (ml > 0) return CapInProduct{ml, std::nullopt};
    return std::nullopt;
  }
  if (positive(p->unit_mg)) {
    double n = capMg / *p->unit_mg, step = whole ? 1 : 0.5;
    double k = jsRound(n / step) * step;
    // The nearest count is accepted only if it matches: 1600 mg in 400 mg units is 4, but 1500 mg
    // is 3.75 and gives nothing.
    if (k >= step && std::fabs(k - n) < 1e-6 * std::max(1.0, n)) return CapInProduct{std::nullopt, k};
  }
  return std::nullopt;
}

std::vector<std::string> missingOfText(std::string_view text) {
  if (text.empty()) return {};
  static const char* final[] = {"금기 ·", "대상 연령 아님", "대상 아님", "구간 없음", "미달",
                                "허가 용량 없음", "원문 없음", "다른 함량", "규칙 없음", "범위 밖"};
  // These phrases mark reasons that no input can lift, so they are tested before the patterns,
  // even if the text also mentions age or weight.
  for (const char* f : final)
    if (text.find(f) != std::string_view::npos) return {};
  static const JsRegex age = JsRegex::literal("나이(?:를|나 체중을|와 체중을)? ?(?:입력|넣)|나이 입력|나이·체중 입력");
  static const JsRegex weight =
      JsRegex::literal("체중(?:을|만)? ?(?:입력|넣)|나이나 체중|나이와 체중|체중 입력|나이·체중 입력");
  std::vector<std::string> out;
  // The two tests are independent: "나이·체중 입력" matches both patterns and returns both fields, age
  // first.
  if (age.test(text)) out.push_back("나이");
  if (weight.test(text)) out.push_back("체중");
  return out;
}

}  // namespace tivra
