// Adult fixed amounts, masks, per-kilogram figures and the child swap (see childview.h).
#include "lib/childview/childview.h"

#include <algorithm>
#include <cmath>

#include "lib/calc/patient.h"
#include "lib/calc/round.h"
#include "lib/card/card.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

using U = std::u16string;

// Handles adult doses in card lines when the patient is a child. fixedSpans locates the adult
// amounts, which hasAdultFixed reports and maskFixed cuts into pieces; both leave lines that
// isChildLine accepts alone. perKgAnnotate works per-kilogram doses out for a weight. childSwap
// looks for a child line to show instead, trying the card's weight rows, the drug's regimens and
// the child column in turn. Offsets into a line are UTF-16 units, so text is converted before it
// is cut.
bool hangul(char16_t c) { return c >= u'가' && c <= u'힣'; }
bool latin(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool hasLetter(const U& s) {
  return std::any_of(s.begin(), s.end(), [](char16_t c) { return hangul(c) || latin(c); });
}
bool contains(std::string_view s, std::string_view x) { return s.find(x) != std::string_view::npos; }
std::string n2(double x) { return jsPlainString(round2(x)); }

// The lookahead refuses a unit followed by a letter or slash, so "500 mg" matches and "10 mg/kg"
// does not. Rates such as "5 mg/h" match because they are listed as whole units. The lookbehind
// prevents a match from starting in the middle of a number.
const JsRegex& fixedAmountRe() {
  static const JsRegex re = JsRegex::literal(
      R"((?<![\d.])\d+(?:[.,]\d+)?(?:\s*[~–-]\s*\d+(?:[.,]\d+)?)?\s*(?:mcg\/min|μg\/min|mg\/hr|mg\/h|mL\/hr|mL\/h|U\/h|단위\/h|mcg|μg|mg|mEq|IU|단위|g|J|U|L)(?![A-Za-z\/]))",
      "gu");
  return re;
}

// A half-open range of UTF-16 offsets: end is one past the last unit of the amount.
struct Span {
  size_t start, end;
};

// The adult amounts of a line that is not a child line, caps of a per-kilogram dose left out.
std::vector<Span> fixedSpans(const U& line) {
  static const JsRegex perKg = JsRegex::literal(R"(\/\s*kg)", "u");
  static const JsRegex capBefore = JsRegex::literal(R"((?:최대|상한|넘지|까지|이하로|max|≤)\s*[^\d]{0,4}$)", "iu");
  bool hasPerKg = perKg.test(std::u16string_view(line));
  std::vector<Span> out;
  for (const RegexMatch& m : fixedAmountRe().matchAll(line)) {
    // In a line with a per-kilogram dose, an amount shortly after a cap word is that dose's limit
    // and not an adult dose. "15 mg/kg (최대 1000 mg)" therefore gives no span, while "500 mg, 최대
    // 1000 mg" gives two.
    if (hasPerKg) {
      // Looks back at most 12 units, and the test keeps the unsigned subtraction from wrapping
      // near the start of the line.
      size_t from = m.index >= 12 ? m.index - 12 : 0;
      if (capBefore.test(std::u16string_view(line).substr(from, m.index - from))) continue;
    }
    out.push_back({m.index, m.index + m.str().size()});
  }
  return out;
}

// Splits text into lowercase runs of Hangul, ASCII letters and digits, dropping runs shorter than
// two units. "Loading IV-1" gives "loading" and "iv".
std::vector<std::string> wordsOf(const std::string& text) {
  U t = toU16(text);
  std::vector<std::string> out;
  U cur;
  auto flush = [&] {
    if (cur.size() >= 2) out.push_back(toU8(cur));
    cur.clear();
  };
  for (char16_t c : t) {
    char16_t l = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    if (hangul(l) || (l >= u'a' && l <= u'z') || (l >= u'0' && l <= u'9')) cur += l;
    else flush();
  }
  // Stores the last word, which has no separator after it.
  flush();
  return out;
}

bool isRateUnit(const std::string& unit) {
  auto ends = [&](std::string_view t) { return unit.size() >= t.size() && unit.compare(unit.size() - t.size(), t.size(), t) == 0; };
  return ends("/min") || ends("/h") || ends("/hr");
}

// Returns the first line that has a "/kg" figure and passes the caller's test. The key holds the
// line as written, before the worked amounts are added, so it does not change with the weight.
std::optional<ChildSwapResult> pediatricLine(const std::vector<std::string>& lines, double w,
                                            const std::function<bool(const std::string&)>& fits) {
  for (const std::string& l : lines)
    if (contains(l, "/kg") && fits(l)) return ChildSwapResult{perKgAnnotate(l, w), "pediatric", "ped:" + l};
  return std::nullopt;
}

}  // namespace

bool isChildPt(std::optional<double> ageMonths, std::optional<double> weightKg) {
  return isPedsPatient(ageMonths, weightKg);
}
bool isAdultPt(std::optional<double> ageMonths, std::optional<double> weightKg) {
  return isAdultPatient(ageMonths, weightKg);
}

// A weight range counts when its lower figure is below 40, so "10~20 kg" marks a child line and
// "50~60 kg" does not. One word about nursing or pregnancy overrides every child sign in the line.
bool isChildLine(std::string_view line) {
  static const JsRegex child = JsRegex::literal(
      R"(소아|아이|영아|유아|신생아|\d\s*(?:세|개월)|(?<![\d.])(?:[1-9]|[1-3]\d)(?:\.\d+)?\s*[~–-]\s*\d+(?:\.\d+)?\s*kg|(?<![\d.])(?:[1-9]|[1-3]\d)(?:\.\d+)?\s*kg\s*(?:미만|이하|초과|이상|넘))",
      "u");
  static const JsRegex mother = JsRegex::literal("수유|젖|임부|임신", "u");
  return child.test(line) && !mother.test(line);
}

bool hasAdultFixed(std::string_view line) {
  if (isChildLine(line)) return false;
  return !fixedSpans(toU16(line)).empty();
}

std::vector<MaskPiece> maskFixed(std::string_view lineU8) {
  U line = toU16(lineU8);
  std::vector<MaskPiece> out;
  if (isChildLine(lineU8)) return {{std::string(lineU8), false}};
  size_t at = 0;
  for (const Span& s : fixedSpans(line)) {
    U between = line.substr(at, s.start - at);
    U amount = line.substr(s.start, s.end - s.start);
    // An amount joins the masked piece before it only if neither a letter nor a digit stands
    // between them. Any word in between starts a new piece.
    if (!out.empty() && out.back().mask && !hasLetter(between) &&
        std::none_of(between.begin(), between.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      out.back().t += toU8(amount);
    } else {
      if (!between.empty()) out.push_back({toU8(between), false});
      out.push_back({toU8(amount), true});
    }
    at = s.end;
  }
  if (at < line.size()) out.push_back({toU8(line.substr(at)), false});
  // Reached only for an empty line, so callers get at least one piece.
  if (out.empty()) out.push_back({std::string(lineU8), false});
  return out;
}

std::string perKgAnnotate(std::string_view line, double w) {
  // The closing lookahead skips doses per time, so "10 mg/kg/day" gets no worked amount.
  static const JsRegex perKg = JsRegex::literal(
      R"((?<![\d.])(\d+(?:\.\d+)?)(?:\s*[~–-]\s*(\d+(?:\.\d+)?))?\s*(mcg|μg|mg|mEq|mL|g|J|U)\s*\/\s*kg(?!\s*\/\s*(?:min|hr|h|분|시간|일|day)))",
      "gu");
  static const JsRegex capRe =
      JsRegex::literal(R"((?:최대|상한)\s*(\d+(?:\.\d+)?)\s*(mcg|μg|mg|mEq|mL|g|J|U)(?![A-Za-z\/]))", "gu");
  U l = toU16(line);
  std::vector<std::pair<std::string, double>> caps;
  for (const RegexMatch& m : capRe.matchAll(l)) caps.push_back({m.u8(2), jsNumber(m.u8(1))});
  // For "10~15 mg/kg (최대 500 mg)" at 40 kg the bounds are 400 and 600. The cap lowers the upper
  // one, and " (= 400~500 mg · 상한 적용)" is added after the dose. At 60 kg both bounds become 500
  // and a single figure is shown.
  return perKg.replaceFn(line, [&](const RegexMatch& m) {
    std::string unit = m.u8(3);
    double lo = jsNumber(m.u8(1)) * w;
    double hi = m.groups[2] ? jsNumber(m.u8(2)) * w : lo;
    bool capped = false;
    // Only the first cap written in the same unit applies. Units are not converted, so a cap in g
    // does not limit a dose in mg.
    for (const auto& [u, cap] : caps)
      if (u == unit) {
        // Must be read before hi is lowered, or the cap would never be reported.
        capped = hi > cap;
        lo = std::min(lo, cap);
        hi = std::min(hi, cap);
        break;
      }
    std::string amount = n2(lo) + (hi != lo ? "~" + n2(hi) : "");
    return m.u8(0) + " (= " + amount + " " + unit + (capped ? " · 상한 적용" : "") + ")";
  });
}

// Searches each drug's name stem and returns pointers into the given list, which must outlive the
// result.
std::vector<const Drug*> drugsInLine(std::string_view lineU8, const std::vector<Drug>& drugs) {
  U line = toU16(lineU8);
  struct Hit {
    size_t pos;
    U stem;
    const Drug* drug;
  };
  std::vector<Hit> hits;
  for (const Drug& d : drugs) {
    U stem = toU16(nameStem(d.name_ko));
    if (stem.empty()) continue;
    size_t pos = line.find(stem);
    if (pos != U::npos) hits.push_back({pos, stem, &d});
  }
  std::vector<const Drug*> out;
  std::vector<Hit> kept;
  for (const Hit& h : hits) {
    // Drops a stem that is only the tail of a longer name also found in the line. In "노르에피네프린",
    // the stem "에피네프린" follows a Hangul syllable and ends the longer stem, so only the longer name
    // is kept.
    bool inside = h.pos > 0 && hangul(line[h.pos - 1]) && std::any_of(hits.begin(), hits.end(), [&](const Hit& o) {
                    return o.stem.size() > h.stem.size() &&
                           o.stem.compare(o.stem.size() - h.stem.size(), h.stem.size(), h.stem) == 0;
                  });
    if (!inside) kept.push_back(h);
  }
  // The stable sort keeps list order for drugs whose stems begin at the same place.
  std::stable_sort(kept.begin(), kept.end(), [](const Hit& a, const Hit& b) { return a.pos < b.pos; });
  for (const Hit& h : kept) out.push_back(h.drug);
  return out;
}

std::optional<ChildSwapResult> childSwap(std::string_view line, const Card& card, const std::vector<Drug>& drugs,
                                         const ChildSwapContext& ctx) {
  std::string l(line);
  double w = ctx.w;
  std::vector<const Drug*> named = drugsInLine(line, drugs);
  if (!named.empty()) {
    // Only the drug mentioned first is looked up. If steps 1 to 3 find nothing for it, control
    // falls through to the treatments in step 4.
    const Drug& d = *named.front();
    // 1. A child weight row of the drug, computed by the caller.
    static const JsRegex rateWords = JsRegex::literal(R"(\/(?:min|hr|h|분|시간)(?![A-Za-z]))", "u");
    bool lineRate = rateWords.test(line);
    const WeightDose* use = nullptr;
    std::vector<const WeightDose*> rows;
    // A fixed adult amount (one band without weight limits) is never a child's line.
    for (const WeightDose& r : card.weight_doses)
      if (r.drug == d.id && !contains(r.label, "성인") && r.per_kg.present() && (!isFixedRow(r) || isChildRow(r)))
        rows.push_back(&r);
    // A row labelled for children is preferred whatever its unit.
    for (const WeightDose* r : rows)
      if (contains(r->label, "소아") || contains(r->label, "영아") || contains(r->label, "유아")) {
        use = r;
        break;
      }
    // Without such a label, a rate row is accepted only if the line itself speaks of a rate, so a
    // single dose is not replaced by an infusion.
    if (!use)
      for (const WeightDose* r : rows)
        if (lineRate || !isRateUnit(r->unit)) {
          use = r;
          break;
        }
    // The callback may be unset or return nothing; in both cases the search goes on to the
    // regimens.
    if (use && ctx.rowText)
      if (auto t = ctx.rowText(*use)) return ChildSwapResult{*t, "row", "row:" + use->label};

    // 2. A child regimen of the drug that shares a word with the line or the card.
    static const std::vector<std::string> common = {"소아", "iv", "io", "po", "im", "볼루스", "정맥"};
    std::vector<std::string> lineWords = wordsOf(l + " " + card.title);
    for (const std::string& a : card.aliases)
      for (const std::string& x : wordsOf(a)) lineWords.push_back(x);
    for (const Regimen& r : d.regimens) {
      // The regimen needs a per-kilogram dose and an upper age below 216 months, which is 18
      // years.
      if (!r.mg_per_kg_dose.present() || !r.max_age_months || !(*r.max_age_months < 216)) continue;
      // With an unknown age the regimen stays eligible. Both age limits are inclusive.
      if (ctx.ageMonths && ((r.min_age_months && *ctx.ageMonths < *r.min_age_months) || *ctx.ageMonths > *r.max_age_months))
        continue;
      bool shares = false;
      for (const std::string& x : wordsOf(r.id + " " + r.label))
        if (std::find(common.begin(), common.end(), x) == common.end() &&
            std::find(lineWords.begin(), lineWords.end(), x) != lineWords.end())
          shares = true;
      if (!shares) continue;
      double lo = *r.mg_per_kg_dose.lo, hi = *r.mg_per_kg_dose.hi;
      double a = round2(lo * w), b = round2(hi * w);
      bool capped = false;
      if (r.max_mg_per_dose) {
        // The cap is noted before the bounds are lowered. With 10~15 mg/kg, 12 kg and a maximum of
        // 150 mg, 120~180 becomes 120~150 and is marked as capped.
        capped = b > *r.max_mg_per_dose || a > *r.max_mg_per_dose;
        a = std::min(a, *r.max_mg_per_dose);
        b = std::min(b, *r.max_mg_per_dose);
      }
      std::string t = d.name_ko + " " + n2(lo) + (hi != lo ? "~" + n2(hi) : "") + " mg/kg × " + n2(w) + " kg = " + n2(a) +
                      (b != a ? "~" + n2(b) : "") + " mg — " + r.label;
      if (r.max_mg_per_dose) t += " (1회 최대 " + n2(*r.max_mg_per_dose) + " mg" + (capped ? " · 상한 적용" : "") + ")";
      return ChildSwapResult{t, "regimen", "reg:" + d.id + ":" + r.id};
    }

    // 3. A line of the card's child column about the drug.
    std::string stem = nameStem(d.name_ko);
    // The stem cannot be empty here, because drugsInLine skips drugs without one. An empty stem
    // would match every line.
    if (auto r = pediatricLine(card.pediatric, w, [&](const std::string& p) { return contains(p, stem); })) return r;
  }

  // 4. Treatments without a drug: defibrillation, cardioversion, fluids.
  static const JsRegex defib = JsRegex::literal("제세동|defib", "iu");
  static const JsRegex cardiov = JsRegex::literal("동기화|cardioversion|전기충격", "iu");
  static const JsRegex fluids = JsRegex::literal("수액|식염수|NS|정질액|링거", "u");
  static const JsRegex defibChild = JsRegex::literal(R"(제세동|J\/kg)", "u");
  static const JsRegex cardiovChild = JsRegex::literal(R"(동기화|전기충격|J\/kg)", "u");
  static const JsRegex fluidChild = JsRegex::literal(R"(mL\/kg)", "u");
  // A copy is extended because the card is const. The card's own lines come first and so win over
  // the extra ones.
  std::vector<std::string> pool = card.pediatric;
  pool.insert(pool.end(), ctx.extraPed.begin(), ctx.extraPed.end());
  const JsRegex* key = nullptr;
  const JsRegex* want = nullptr;
  // The first matching kind decides, so a line naming both defibrillation and cardioversion is
  // treated as defibrillation.
  if (defib.test(line)) key = &defib, want = &defibChild;
  else if (cardiov.test(line)) key = &cardiov, want = &cardiovChild;
  else if (fluids.test(line)) key = &fluids, want = &fluidChild;
  if (!key) return std::nullopt;
  // The key pattern ties the child line to the same treatment, and the want pattern asks for a
  // fitting form, such as mL/kg for fluids. pediatricLine also requires a "/kg" figure, so a line
  // that only names the treatment is passed over.
  return pediatricLine(pool, w, [&](const std::string& p) { return want->test(p) && key->test(p); });
}

}  // namespace tivra
