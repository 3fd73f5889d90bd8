// The dose line of a drug, a regimen and a patient (see dose.h).
#include "lib/calc/dose.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "lib/calc/gates.h"
#include "lib/calc/labels.h"
#include "lib/calc/regimen.h"
#include "lib/text/jsnum.h"

namespace tivra {

namespace {
// Dereferences both ends, so callers test present() first.
Pair pairOf(const NumRange& r) { return {*r.lo, *r.hi}; }
std::optional<Pair> optPair(const NumRange& r) {
  if (!r.present()) return std::nullopt;
  return pairOf(r);
}
bool positive(const std::optional<double>& v) { return v && *v > 0; }
Pair mgGrid(Pair p) { return {roundMg(p.first), roundMg(p.second)}; }
// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
bool isInjectable(const Drug& d) { return d.id.rfind("inj_", 0) == 0; }

// Starts from an empty line and carries over only the weight facts, so no half-computed dose, step
// or interval can appear beside the reason for blocking.
DoseLine blockedLine(DoseLine line, std::string why) {
  DoseLine out;
  out.weightUsed = line.weightUsed;
  out.weightEstimated = line.weightEstimated;
  out.blocked = std::move(why);
  return out;
}

struct Capped {
  Pair mg;
  bool capped = false;
  std::optional<std::string> reason;
};

// The per-dose maximum and the daily maximum over the lowest frequency; the smallest binds.
Capped applyCaps(Pair mg, const Regimen& r, std::optional<double> w, const std::optional<Pair>& times) {
  // Dividing the daily maximum by the fewest doses gives the largest share one dose may take. With
  // 500 mg per dose, 1200 mg per day and 3 to 4 times daily, the share is 1200 / 3 = 400, which is
  // below 500 and binds; a dose of 300~450 mg becomes 300~400.
  double minTimes = times ? times->first : 1;
  std::optional<double> cap;
  std::string why;
  if (positive(r.max_mg_per_dose)) {
    cap = *r.max_mg_per_dose;
    why = "1회 최대 " + jsPlainString(*r.max_mg_per_dose) + " mg";
  }
  if (auto day = dailyCapMg(r, w); day && minTimes > 0) {
    double per = day->mg / minTimes;
    // The strict comparison keeps the per-dose reason when both limits are equal.
    if (!cap || per < *cap) {
      cap = per;
      why = day->why;
    }
  }
  Capped out;
  out.mg = mg;
  if (!cap) return out;
  if (mg.second > *cap) {
    out.mg.second = *cap;
    out.capped = true;
    out.reason = "상한 적용 (" + why + ")";
  }
  // The lower end is pulled down too, so the range cannot end up reversed after its upper end was
  // cut.
  if (mg.first > *cap) out.mg.first = *cap;
  return out;
}

// "1/2", "1과 1/2" or the number itself.
std::string amountWord(double x) {
  if (x == 0.5) return "1/2";
  if (x == 1.5) return "1과 1/2";
  return jsPlainString(x);
}

void amountBandLine(DoseLine& line, const AmountBand& b) {
  std::string unit = b.unit.value_or("");
  // Only mL and g are set apart from the number; other units follow it directly.
  std::string space = unit == "mL" || unit == "g" ? " " : "";
  std::string word = amountWord(b.amount.lo.value_or(0));
  if (b.amount.present() && *b.amount.lo != *b.amount.hi) word.append("~").append(amountWord(*b.amount.hi));
  line.fixedAmount = word + space + unit;
  std::string note;
  auto add = [&](const std::string& part) {
    if (!note.empty()) note += " · ";
    note += part;
  };
  if (b.max_amount_per_day) add("1일 최대 " + jsPlainString(*b.max_amount_per_day) + space + unit);
  if (b.interval_h_min) add(jsPlainString(*b.interval_h_min) + "시간 이상 간격");
  if (b.max_times_per_day) add("하루 " + jsPlainString(*b.max_times_per_day) + "회까지");
  if (!note.empty()) line.amountNote = note;
  line.timesPerDay = optPair(b.times_per_day);
  line.intervalH = optPair(b.interval_h);
  line.bandLabel = b.label;
}

// Both ends are inclusive, unlike pickAgeRow, whose upper limit is exclusive. At a shared edge two
// bands can fit, and pickAgeBand then takes the first listed whose weight limits also hold.
bool bandFitsAge(const AgeBand& b, double age) {
  return (!b.min_months || *b.min_months <= age) && (!b.max_months || *b.max_months >= age);
}

// The age or weight band of the patient, or the blocked text.
std::variant<const AgeBand*, std::string> pickAgeBand(const Regimen& r, const DosePatient& pt,
                                                      std::optional<double> w) {
  // Gathered over all bands, these flags decide whether a missing match asks for age or weight and
  // which out-of-range text is returned.
  bool needAge = false, needWeight = false;
  for (const auto& b : r.age_bands) {
    needAge = needAge || b.min_months || b.max_months;
    needWeight = needWeight || b.min_kg || b.max_kg;
  }
  // An adult with neither age nor weight gets the band without weight limits or an upper age that
  // starts latest. Given bands of 72~143 months, from 144 months and from 180 months, the last is
  // chosen.
  if (pt.adult && !pt.ageMonths && !pt.weightKg) {
    const AgeBand* best = nullptr;
    for (const auto& b : r.age_bands)
      if (!b.min_kg && !b.max_kg && !b.max_months &&
          (!best || b.min_months.value_or(0) > best->min_months.value_or(0)))
        best = &b;
    if (best) return best;
    return std::string(needAge ? ASK_AGE : ASK_WEIGHT);
  }
  if (needAge && !pt.ageMonths) return std::string(ASK_AGE);
  std::vector<const AgeBand*> fit;
  // Set only by bands that fit the age, so a weight limit on another age's band does not make the
  // patient enter a weight.
  bool kgCondition = false;
  for (const auto& b : r.age_bands)
    if (!pt.ageMonths || bandFitsAge(b, *pt.ageMonths)) {
      fit.push_back(&b);
      kgCondition = kgCondition || b.min_kg || b.max_kg;
    }
  if (kgCondition && !w) return std::string(ASK_WEIGHT);
  // The lower weight is inclusive and the upper exclusive, so 20 kg belongs to the band starting
  // at 20, not the one ending there. The fallback of 0 is never compared with a limit, because a
  // missing weight has already returned if any fitting band has one.
  for (const AgeBand* b : fit)
    if ((!b->min_kg || *b->min_kg <= w.value_or(0)) && (!b->max_kg || *b->max_kg > w.value_or(0))) return b;
  return std::string(needWeight && !needAge ? "해당 체중 구간 없음 (허가 범위 밖)" : "해당 연령 구간 없음 (허가 범위 밖)");
}

// Assigns through the base part, so a DoseLine or FirstDose gets new product amounts while its
// other fields stay untouched.
void setAmounts(ProductAmounts& to, const ProductAmounts& from) { to = from; }

// A milligram line after its caps: the grid, the regimen's interval and days, the product's amounts.
void cappedLine(DoseLine& line, const Capped& c, const Regimen& r, const Drug& drug, const Product* product) {
  // Rounding follows the cap, and the product amounts are derived from the rounded milligrams, so
  // the volume or tablet count matches the dose on display.
  line.mgPerDose = mgGrid(c.mg);
  line.intervalH = optPair(r.interval_h);
  line.capped = c.capped;
  line.capReason = c.reason;
  line.durationDays = optPair(r.duration_days);
  setAmounts(line, productAmounts(drug, product, line.mgPerDose));
}

std::string kgLabel(Pair p, const char* unit) {
  std::string s = "× ";
  s += fmtNum(p.first);
  if (p.first != p.second) s.append("~").append(fmtNum(p.second));
  return s.append(" ").append(unit);
}

// Milligrams per kilogram per dose or per day, with its steps; false when the regimen has neither.
bool perKgLine(DoseLine& line, const Regimen& r, double w, const std::optional<Pair>& times) {
  // A per-dose rule takes precedence over a per-day one. For 30~40 mg/kg/day at 12 kg in 3 doses,
  // the day is 360~480 mg and each dose 120~160 mg. The steps hold rounded figures, but mgPerDose
  // stays unrounded so that the caps are applied to the exact value.
  Pair mg;
  if (r.mg_per_kg_dose.present()) {
    Pair a = pairOf(r.mg_per_kg_dose);
    mg = {a.first * w, a.second * w};
    line.steps.push_back({kgLabel(a, "mg/kg"), "", mgGrid(mg), "mg", "mul"});
  } else if (r.mg_per_kg_day.present()) {
    Pair a = pairOf(r.mg_per_kg_day);
    // The lowest daily count is used, which yields the largest single dose, matching the divisor
    // in applyCaps.
    double t = times ? times->first : 1;
    // The negated test also catches NaN, so the division below never uses zero, a negative or an
    // undefined count.
    if (!(t > 0)) t = 1;
    mg = {a.first * w / t, a.second * w / t};
    line.steps.push_back({kgLabel(a, "mg/kg/일"), "", mgGrid({a.first * w, a.second * w}), "mg/일", "mul"});
    line.steps.push_back({"÷ 1일 " + jsPlainString(t) + "회", "", mgGrid(mg), "mg", "div"});
  } else {
    return false;
  }
  line.mgPerDose = mg;
  return true;
}
}  // namespace

// Volume and tablet count exclude each other, and a concentration wins over a unit strength; grams
// are worked out independently. Without a product all amounts stay unset.
ProductAmounts productAmounts(const Drug& drug, const Product* p, Pair mg) {
  ProductAmounts a;
  if (!p) return a;
  if (positive(p->mg_per_ml)) {
    double c = *p->mg_per_ml;
    // The unrounded volume is kept beside the rounded one because the step list in computeDrugDose
    // shows it to two decimals.
    a.mlRaw = Pair{mg.first / c, mg.second / c};
    if (isInjectable(drug))
      a.mlPerDose = Pair{roundDose(a.mlRaw->first, RoundKind::injMl), roundDose(a.mlRaw->second, RoundKind::injMl)};
    else
      a.mlPerDose = Pair{round1(a.mlRaw->first), round1(a.mlRaw->second)};
  } else if (positive(p->unit_mg)) {
    double u = *p->unit_mg;
    double lo = round2(mg.first / u);
    // The relative margin stops floating-point noise from turning a single dose into a range. The
    // 1e-6 added before floor protects exact hundredths: 1.15 * 100 lands just under 115 and would
    // otherwise become 1.14. For 200 mg units, 150~190 mg gives 0.75~0.95.
    bool range = mg.second > mg.first * (1 + 1e-6);
    // Inside a range the upper count is rounded down, so 0.995 of a capsule is not one capsule.
    double hi = range ? std::floor(mg.second / u * 100 + 1e-6) / 100 : round2(mg.second / u);
    a.tabletsPerDose = Pair{lo, hi};
  }
  if (positive(p->mg_per_g)) a.gPerDose = Pair{round2(mg.first / *p->mg_per_g), round2(mg.second / *p->mg_per_g)};
  return a;
}

// Data faults and the gate are settled first, then exactly one dose form is computed. The order of
// the branches is the precedence when a regimen carries several forms: amount bands, fixed text,
// flat milligrams, age bands, volume per kilogram, then milligrams per kilogram. Any branch may
// leave early with a blocked line; the rest share the repeat, timing and first-dose steps at the
// end.
DoseLine computeDrugDose(const Drug& drug, const Regimen& stored, const DosePatient& pt, const Product* product) {
  // The age row of the daily maximum, applied on a copy only when it changes something.
  std::optional<Regimen> atAge;
  // The copy is held outside the condition because `r` refers to it for the rest of the function.
  if (dailyMaxRowAtAge(stored, pt.ageMonths)) atAge = regimenAtAge(stored, pt.ageMonths);
  const Regimen& r = atAge ? *atAge : stored;

  DoseLine line;
  // weightUnknown discards an entered weight and also bars the estimate from age below.
  std::optional<double> measured = pt.weightUnknown ? std::nullopt : pt.weightKg;
  std::optional<double> estimate;
  if (!measured && pt.ageMonths && !pt.weightUnknown) estimate = estimateWeightKg(pt.ageMonths);
  line.weightUsed = measured ? measured : estimate;
  line.weightEstimated = !measured && estimate.has_value();
  const std::optional<double> w = line.weightUsed;

  // A dose, count or concentration the data cannot mean blocks the line before anything else.
  if (!r.faults.empty()) return blockedLine(line, dataErrorText(drug.name_ko, r.faults.front()));
  if (product && !product->faults.empty())
    return blockedLine(line, dataErrorText(drug.name_ko + " (" + productDisplayName(*product) + ")", product->faults.front()));

  // Only a measured weight goes to the gate and to the amount bands; the estimate in `w` serves
  // the caps, age bands and per-kilogram forms.
  if (auto g = doseGate(drug, r, pt.ageMonths, measured)) return blockedLine(line, *g);

  if (!r.amount_bands.empty()) {
    if (r.family) {
      const Family* fam = nullptr;
      for (const auto& f : drug.families)
        if (f.id == *r.family) fam = &f;
      if (!fam || !fam->label_from) return blockedLine(line, "허가 용법용량 원문 없음 — 사전 원문 보기");
      // Without a product, or with one that has no item_seq, membership of the family cannot be
      // tested and the band is used as it is.
      if (product && !product->item_seq.empty() &&
          std::find(fam->item_seqs.begin(), fam->item_seqs.end(), product->item_seq) == fam->item_seqs.end())
        return blockedLine(line, "이 제품은 다른 함량 · 제형 — 다른 요법");
    }
    const AmountBand* band = pickAmountBand(r.amount_bands, pt.ageMonths, measured);
    if (!band) {
      if (pt.ageMonths) return blockedLine(line, "이 나이의 허가 용량 없음");
      return blockedLine(line, measured ? "소아 구간은 나이로 고릅니다 — 나이를 입력하세요" : "나이를 입력하세요");
    }
    amountBandLine(line, *band);
    line.durationDays = optPair(r.duration_days);
  } else if (r.fixed) {
    // The amount is ready-made text, so no caps, rounding or product amounts apply.
    line.fixedAmount = r.fixed->amount;
    line.timesPerDay = timesOf(r);
    line.intervalH = optPair(r.interval_h);
    line.durationDays = optPair(r.duration_days);
  } else if (r.mg_per_dose.present()) {
    line.timesPerDay = timesOf(r);
    cappedLine(line, applyCaps(pairOf(r.mg_per_dose), r, w, line.timesPerDay), r, drug, product);
  } else if (!r.age_bands.empty()) {
    auto pick = pickAgeBand(r, pt, w);
    if (auto* why = std::get_if<std::string>(&pick)) return blockedLine(line, *why);
    const AgeBand* b = std::get<const AgeBand*>(pick);
    if (!b->mg_per_dose.present()) return blockedLine(line, "계산 규칙 없음");
    // Band milligrams are taken as written, without applyCaps or the rounding grid.
    line.mgPerDose = pairOf(b->mg_per_dose);
    line.timesPerDay = optPair(b->times_per_day);
    line.durationDays = optPair(r.duration_days);
    line.bandLabel = b->label;
    setAmounts(line, productAmounts(drug, product, line.mgPerDose));
  } else if (!w) {
    // With an age present, this point is reached only when the age gave no estimate or
    // weightUnknown barred it.
    if (pt.ageMonths) return blockedLine(line, "체중 기반 용량 — 체중을 입력하세요 (나이로 추정하는 것은 1~12세만)");
    if (pt.adult) return blockedLine(line, "체중 기반 용량 — 체중을 입력하세요");
    return blockedLine(line, "체중(kg) 또는 나이를 입력하세요");
  } else if (r.ml_per_kg.present()) {
    // This form fills a total volume and leaves milligrams at their default, which is why the
    // first-dose block skips it.
    line.mlTotal = Pair{jsRound(*r.ml_per_kg.lo * *w), jsRound(*r.ml_per_kg.hi * *w)};
    line.overHours = r.over_hours;
  } else {
    line.timesPerDay = timesOf(r);
    line.steps.push_back({line.weightEstimated ? "체중 (나이로 추정)" : "체중", "", {*w, *w}, "kg", "input"});
    if (!perKgLine(line, r, *w, line.timesPerDay)) return blockedLine(line, "계산 규칙 없음");
    // Caps see the unrounded dose. The cap step is added only when the range changed, so an
    // uncapped calculation shows no such line.
    Capped c = applyCaps(line.mgPerDose, r, w, line.timesPerDay);
    if (c.capped || c.mg != line.mgPerDose)
      line.steps.push_back({c.reason.value_or("상한 적용"), "", mgGrid(c.mg), "mg", "cap"});
    cappedLine(line, c, r, drug, product);
    if (product && positive(product->mg_per_ml) && line.mlRaw)
      line.steps.push_back({"÷ " + fmtNum(*product->mg_per_ml) + " mg/mL", "",
                            {round2(line.mlRaw->first), round2(line.mlRaw->second)}, "mL", "div"});
  }

  line.repeatAfterDays = r.repeat_after_days;
  line.timing = r.timing;

  // Needs a milligram dose on the line: fixed texts and total volumes have nothing to set a first
  // dose beside.
  if (r.first_dose && !line.fixedAmount && !line.mlTotal && line.mgPerDose.second > 0) {
    FirstDose f;
    double lo = *r.first_dose, hi = *r.first_dose;
    std::optional<double> cap;
    if (positive(r.max_mg_per_dose)) cap = *r.max_mg_per_dose;
    // The daily maximum is not divided by the number of doses here, since it limits the single
    // first dose as a whole. A first dose of 500 mg under a daily maximum of 400 mg and no
    // per-dose limit becomes 400 and is marked capped.
    if (auto day = dailyCapMg(r, w); day && (!cap || day->mg < *cap)) cap = day->mg;
    if (cap) {
      // The small margin keeps a value equal to the cap, apart from floating-point noise, from
      // being marked as capped.
      if (hi > *cap + 1e-9) {
        hi = *cap;
        f.capped = true;
      }
      if (lo > *cap) lo = *cap;
    }
    f.mgPerDose = mgGrid({lo, hi});
    setAmounts(f, productAmounts(drug, product, f.mgPerDose));
    line.first = f;
  }
  return line;
}

}  // namespace tivra
