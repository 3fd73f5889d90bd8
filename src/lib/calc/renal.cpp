// Kidney status, band choice and the renal result of one drug rule.
#include "lib/calc/renal.h"

#include <algorithm>
#include <cmath>

#include "lib/calc/round.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"

namespace tivra {

// For these drugs renalValue does not let an eGFR stand in for a missing CrCl; it returns a need
// instead.
const std::vector<std::string> RENAL_NEEDS_CRCL = {"apixaban", "rivaroxaban", "edoxaban", "dabigatran"};

namespace {


bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

std::string join(const std::vector<std::string>& v, const char* sep) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}

// An action without a strength never wins and is never beaten, so a "tdm" band keeps its action
// whatever criterion is met.
bool stronger(const std::string& a, const std::string& b) {
  auto sa = renalStrength(a), sb = renalStrength(b);
  return sa && sb && *sa > *sb;
}

// The fields that are set must all hold, and a field whose patient value is unknown fails.
bool conditionMet(const std::optional<RenalCondition>& c, const RenalPatient& p) {
  // An empty condition would otherwise pass every check below and be met by everyone.
  if (!c || c->fieldCount() == 0) return false;
  if (c->ageMin && !(p.ageMonths && *p.ageMonths / 12 >= *c->ageMin)) return false;
  // An estimated weight cannot meet a weight limit; only a measured one counts.
  if (c->weightMax && !(p.weightKg && !p.weightEstimated && *p.weightKg <= *c->weightMax)) return false;
  if (c->scrMin && !(p.scrMgDl && *p.scrMgDl >= *c->scrMin)) return false;
  if (c->scrGt && !(p.scrMgDl && *p.scrMgDl > *c->scrGt)) return false;
  if (c->scrUmolMin && !(p.scrMgDl && *p.scrMgDl * SCR_UMOL_PER_MGDL > *c->scrUmolMin)) return false;
  if (c->kMin) return false;  // potassium is not an input
  return true;
}

// Overwrites what an earlier step put in these fields. Range, kind and value are left to renalFor,
// which may also replace the text or action afterwards.
void takeBand(RenalResult& r, const RenalBand& b) {
  r.action = b.action;
  r.text = b.text;
  r.rx = b.rx;
  r.sources = b.sources;
  r.quote = b.quote;
  r.band = b;
  r.mapped = b.mappedFrom.has_value();
}

}  // namespace

// "reduce" and "interval" rank equal, so in renalFor neither replaces the other.
std::optional<int> renalStrength(const std::string& a) {
  if (a == "avoid") return 6;
  if (a == "no_start") return 5;
  if (a == "reduce" || a == "interval") return 4;
  if (a == "caution") return 3;
  if (a == "no_data") return 2;
  if (a == "usual") return 1;
  return std::nullopt;
}

// At 60 years, 72 kg and creatinine 1 this is 80 × 72 / 72 = 80, or 68 for "F". An absent sex is
// computed without the factor, so renalStatus asks for the sex before calling.
std::optional<double> cockcroftGault(std::optional<double> ageYears, std::optional<double> weightKg,
                                     std::optional<double> scrMgDl, const std::optional<std::string>& sex) {
  if (!ageYears || *ageYears < 18 || !weightKg || *weightKg <= 0 || !scrMgDl || *scrMgDl <= 0)
    return std::nullopt;
  double v = (140 - *ageYears) * *weightKg / (72 * *scrMgDl);
  if (sex && *sex == "F") v *= 0.85;
  return round1(v);
}

RenalStatus renalStatus(const RenalPatient& p) {
  RenalStatus s;
  s.entered = p.scrMgDl || p.egfr || p.crcl || p.dialysis;
  s.child = p.ageMonths && *p.ageMonths < RENAL_ADULT_MONTHS;
  s.dialysis = p.dialysis;
  if (p.egfr && *p.egfr >= 0) s.egfr = round1(*p.egfr);
  // An entered CrCl wins over a calculated one and ends the work here. A child gets no CrCl, not
  // even an entered one.
  if (p.crcl && *p.crcl >= 0 && !s.child) {
    s.crcl = round1(*p.crcl);
    return s;
  }
  // Without a creatinine nothing is listed as needed, because the other inputs alone could not
  // produce a CrCl.
  if (!(p.scrMgDl && *p.scrMgDl > 0) || s.child) return s;
  std::vector<std::string> needs;
  if (!p.ageMonths) needs.push_back("나이");
  if (!p.weightKg || p.weightEstimated) needs.push_back("실측 체중");
  if (!p.sex) needs.push_back("성별");
  std::optional<double> years;
  // Completed years: 779 months count as 64, not 64.9.
  if (p.ageMonths) years = std::floor(*p.ageMonths / 12);
  if (!needs.empty()) {
    s.crclNeeds = join(needs, " · ");
    std::vector<std::string> missing = needs;
    // crclNeeds keeps the "measured weight" wording for display, while missing uses the plain
    // field name.
    for (auto& m : missing)
      if (m == "실측 체중") m = "체중";
    s.missing = missing;
    // With only the sex absent, both results are worked out, for example 68 and 80. renalFor uses
    // the pair for its badge.
    if (needs.size() == 1 && needs[0] == "성별") {
      auto f = cockcroftGault(years, p.weightKg, p.scrMgDl, std::string("F"));
      auto m = cockcroftGault(years, p.weightKg, p.scrMgDl, std::string("M"));
      if (f && m) s.crclBySex = Pair{*f, *m};
    }
    return s;
  }
  s.crcl = cockcroftGault(years, p.weightKg, p.scrMgDl, p.sex);
  return s;
}

const RenalBand* pickRenalBand(const std::vector<RenalBand>& bands, double value) {
  // Compared after round1, as in renalFor's boundary test, so the band and the boundary flag rest
  // on the same number.
  double v = round1(value);
  for (auto& b : bands) {
    if (b.min && !(*b.min <= v)) continue;
    // The upper bound is exclusive unless maxIncl is set: with 30–50 followed by 50 and up, a
    // value of 50 falls in the second band. The first match wins.
    if (b.max && !(b.maxIncl ? *b.max >= v : *b.max > v)) continue;
    return &b;
  }
  return nullptr;
}

// Each met condition adds 1 to the count. Falling short of anyOfN does not end the test, since
// ifCond or orCond can still hit on its own.
bool criterionHits(const RenalCriterion& c, const RenalPatient& p) {
  if (c.anyOfN) {
    int met = 0;
    for (auto& cond : c.anyOf) met += conditionMet(cond, p);
    if (met >= *c.anyOfN) return true;
  }
  return conditionMet(c.ifCond, p) || conditionMet(c.orCond, p);
}

// The wording follows pickRenalBand's bounds: 30 to 50 without maxIncl reads "CrCl 30–50미만". The
// star marks a band that has mappedFrom.
std::string renalRangeText(const RenalBand& band, const std::string& kind) {
  std::string k = kind == "crcl" ? "CrCl" : "eGFR";
  std::string star = band.mappedFrom ? "*" : "";
  if (!band.min && !band.max) return k + " 전체";
  if (!band.min) return k + (band.maxIncl ? " ≤" : " <") + jsString(*band.max) + star;
  if (!band.max) return k + " ≥" + jsString(*band.min) + star;
  return k + " " + jsString(*band.min) + "–" + jsString(*band.max) + star + (band.maxIncl ? "" : "미만");
}

// Returns either a value with its kind or a need, never neither; renalFor relies on this when it
// dereferences the value.
RenalValue renalValue(const RenalEntry& entry, const RenalStatus& s) {
  RenalValue v;
  const std::string& basis = entry.basis;
  // No band value applies here. renalFor still runs the criteria afterwards, and one that raises
  // the action clears this need.
  if (basis == "scr") {
    v.need = "크레아티닌 조건만";
    return v;
  }
  if (has(RENAL_NEEDS_CRCL, entry.drug) && !s.crcl) {
    v.need = "CrCl 필요 — Cr · 나이 · 실측 체중 · 성별";
    if (s.crclNeeds) *v.need += " (빠진 것: " + *s.crclNeeds + ")";
    return v;
  }
  // sub is true only when the entry names one measure and the other is used; "either" and "none"
  // accept both without that mark.
  auto take = [&](std::optional<double> x, const char* kind, bool sub) {
    v.value = x;
    v.kind = kind;
    v.substituted = sub;
  };
  if (basis == "crcl" || basis == "either") {
    if (s.crcl) take(s.crcl, "crcl", false);
    else if (s.egfr) take(s.egfr, "egfr", basis == "crcl");
  } else if (basis == "egfr" || basis == "none") {
    if (s.egfr) take(s.egfr, "egfr", false);
    else if (s.crcl) take(s.crcl, "crcl", basis == "egfr");
  }
  if (!v.value) v.need = s.crclNeeds ? "CrCl 계산에 " + *s.crclNeeds + " 필요" : "신기능 값 없음";
  return v;
}

// Points into entry, so the result is valid only as long as the entry is.
const RenalRegimenBands* regimenBands(const RenalEntry& entry, const std::optional<std::string>& regimenId) {
  if (!regimenId) return nullptr;
  for (auto& g : entry.regimenBands)
    if (has(g.regimens, *regimenId)) return &g;
  return nullptr;
}

// Works in a fixed order: band or dialysis record, then criteria, then badge. Criteria compare
// against the band's action, and the badge depends on a need that a criterion may have cleared.
RenalResult renalFor(const RenalEntry& entry, const RenalPatient& p, const RenalOptions& options) {
  RenalStatus s = renalStatus(p);
  RenalResult r;
  r.drug = entry.drug;
  if (!s.entered || s.child) return r;
  const RenalRegimenBands* own = regimenBands(entry, options.regimenId);
  // A regimen outside the entry's list is skipped unless it has bands of its own.
  if (options.regimenId && entry.regimens && !has(*entry.regimens, *options.regimenId) && !own) return r;

  const std::vector<RenalBand>* bands = &entry.bands;
  // Regimen bands take precedence, so product variants are not even tried when they exist.
  if (own) {
    bands = &own->bands;
  } else if (options.product) {
    for (auto& v : entry.variants) {
      auto re = JsRegex::compile(v.productsRe);
      if (re && re->test(*options.product)) {
        bands = &v.bands;
        break;
      }
    }
  }

  if (s.dialysis) {
    // With its own bands, a regimen uses only its own dialysis record; the entry's general one is
    // not consulted.
    const std::optional<RenalDialysis>& rec = own ? own->dialysis : entry.dialysis;
    r.applies = true;
    r.dialysis = true;
    r.range = "투석";
    if (rec) {
      r.action = rec->action;
      r.text = rec->text;
      r.rx = rec->rx;
      r.sources = rec->sources;
      r.quote = rec->quote;
    } else if (!bands->empty()) {
      // Without a dialysis record the band with no lower bound stands for the lowest function, or
      // the last band listed if each has a minimum.
      auto lowest = std::find_if(bands->begin(), bands->end(), [](const RenalBand& b) { return !b.min; });
      const RenalBand& b = lowest != bands->end() ? *lowest : bands->back();
      takeBand(r, b);
      r.text = b.text + " — 투석 자료 없음, 가장 낮은 구간";
    }
  } else {
    RenalValue rv = renalValue(entry, s);
    r.applies = true;
    // The action stays "usual" here, so a caller has to read need before trusting the action.
    if (rv.need) {
      r.need = rv.need;
    } else {
      r.kind = rv.kind;
      r.value = rv.value;
      r.substituted = rv.substituted;
      const RenalBand* b = pickRenalBand(*bands, *rv.value);
      if (b) {
        r.range = renalRangeText(*b, rv.kind);
        takeBand(r, *b);
        double v = round1(*rv.value);
        // Marks a value exactly on a bound. near covers 10% either side: for a bound of 30, 32 is
        // near and 34 is not. Zero bounds are skipped because the distance is divided by the
        // bound.
        r.boundary = (b->min && *b->min == v) || (b->max && *b->max == v);
        for (auto bound : {b->min, b->max})
          if (bound && *bound > 0 && std::fabs(v - *bound) / *bound <= 0.1) r.near = true;
        auto st = renalStrength(b->action);
        // In "check" mode a band about starting, with "avoid" or "no_start", must not tell a
        // patient already on the drug to stop. The action becomes "no_start" and the regimen
        // change is dropped.
        if (options.mode == "check" && b->when && *b->when == "start" && st && *st >= *renalStrength("no_start")) {
          r.action = "no_start";
          r.text = "새로 시작은 안 함 — 계속 중이면 유지 · " + b->text;
          r.rx.reset();
        }
      } else {
        r.text = "이 값에 해당하는 허가 구간 없음";
        r.action = "usual";
      }
    }
  }

  // Runs even when the kidney value is missing. Each met criterion is recorded, whether or not it
  // changes the action.
  for (auto& c : entry.criteria) {
    if (!criterionHits(c, p)) continue;
    r.applies = true;
    r.criteria.push_back(c);
    // Strictly stronger, so among equals the earlier text stays. The band's regimen change
    // survives if the criterion has none, and sources are merged without repeats, the criterion's
    // first.
    if (stronger(c.action, r.action)) {
      r.action = c.action;
      r.text = c.text;
      r.quote = c.quote;
      if (c.rx) r.rx = c.rx;
      std::vector<std::string> src = c.sources;
      for (auto& x : r.sources)
        if (!has(src, x)) src.push_back(x);
      r.sources = src;
      // The action no longer depends on the missing kidney value, so the need is dropped.
      r.need.reset();
    } else if (c.action == r.action && c.rx && !r.rx) {
      r.rx = c.rx;
    }
  }

  if (entry.badge) {
    const RenalBadge& bd = *entry.badge;
    bool covers = r.dialysis ? bd.dialysis : (r.value && bd.below && *r.value < *bd.below);
    if (r.applies && !r.need && covers) {
      r.badge = RenalBadgeLine{bd.text, bd.sources};
    } else if (r.applies && r.need && !r.dialysis && entry.basis != "egfr" && s.crclBySex && bd.below &&
               s.crclBySex->first < *bd.below) {
      // Reached when only the sex is missing: the female value, the lower of the pair, is below
      // the limit. With 28 and 32.9 against 30 the badge may apply, so the range is attached.
      r.badge = RenalBadgeLine{bd.text, bd.sources};
      r.crclRange = s.crclBySex;
    }
  }
  return r;
}

}  // namespace tivra
