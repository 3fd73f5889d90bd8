// The amount per dose of a prescription line (see amount.h).
#include "lib/rx/amount.h"

#include <cmath>

#include "lib/calc/labels.h"
#include "lib/calc/round.h"
#include "lib/pick/counts.h"
#include "lib/pick/forms.h"
#include "lib/pick/names.h"
#include "lib/text/regex.h"

namespace tivra {
namespace {

// An absent, zero or negative value fails alike, so a caller may dereference the optional once
// this has returned true.
bool positive(const std::optional<double>& v) { return v && *v > 0; }
std::string unitOf(const Drug& d) { return d.display_unit.value_or(""); }
// rfind with position 0 tests only the start of the id, so "inj_" further along does not count.
// The answer decides whether injPracticalMl or practicalMl rounds the volume.
bool isInj(const Drug& d) { return d.id.rfind("inj_", 0) == 0; }

// Ends that are exactly equal collapse to one number, so 5 and 5 print once and not as a range.
std::string rangeText(Pair p) {
  return p.first == p.second ? fmtNum(p.first) : fmtNum(p.first) + "~" + fmtNum(p.second);
}
std::string tabsRange(double lo, double hi) { return lo == hi ? fmtTabs(lo) : fmtTabs(lo) + "~" + fmtTabs(hi); }

// How a counted product is written: its unit word, count mode, strength and milligram note.
struct Counted {
  std::string unit;
  CountMode mode = CountMode::tabs;
  double strength = 0;
  std::optional<std::string> notePrefix;  // set when the milligram note is written: "" or "{first ingredient} "
};

// The product must have unit_mg, because it is dereferenced here unchecked. Both callers test
// positive(unit_mg) first.
Counted countedOf(const Product& p, const Drug& d) {
  Counted c;
  c.unit = solidUnit(p, d.id);
  c.mode = countMode(p);
  c.strength = *p.unit_mg;
  bool tabOrCap = c.unit == "정" || c.unit == "캡슐";
  // The milligram note is wanted only for tablets and capsules whose displayed name does not
  // already give the strength.
  if (tabOrCap && !nameHasStrength(productDisplayName(p))) {
    size_t slash = d.name_ko.find('/');
    // For a combination named "A/B" the prefix becomes "A ", so the milligrams are read as those
    // of the first ingredient. A name without a slash gives an empty prefix, which still counts as
    // set and still writes the note.
    c.notePrefix = slash == std::string::npos ? "" : d.name_ko.substr(0, slash) + " ";
  }
  return c;
}

// The usable step within 0.01 of n, else absent.
std::optional<double> usableStep(double n, CountMode mode) {
  // The step itself is returned, not n, so the small deviation does not reach the printed count or
  // the milligrams worked out from it. The extra 1e-9 lets a difference of exactly 0.01 pass
  // despite binary rounding.
  if (mode == CountMode::tabs) {
    for (double s : TAB_STEPS)
      if (std::fabs(s - n) <= 0.01 + 1e-9) return s;
  } else {
    for (double s : CAP_STEPS)
      if (std::fabs(s - n) <= 0.01 + 1e-9) return s;
  }
  return std::nullopt;
}

// bare is set only when amount carries a milligram note, and holds the same text without the
// note's ingredient and milligrams. range is set only by the wide form of fixedRangeCount, which
// is how fillAmount recognises that form. For a range, mgValue belongs to the upper end.
struct CountText {
  std::string amount;
  std::optional<std::string> bare, mg, range;
  double mgValue = 0;
};

// A fixed range written as counts; absent unless both ends are usable steps that differ.
std::optional<CountText> fixedRangeCount(const Counted& c, Pair tabs, const std::string& unit, bool allowWide) {
  // A product used only whole, or two ends closer than 0.01, is no range. The absent result sends
  // the callers on to practicalCount.
  if (c.mode == CountMode::single || std::fabs(tabs.second - tabs.first) < 0.01) return std::nullopt;
  auto lo = usableStep(tabs.first, c.mode), hi = usableStep(tabs.second, c.mode);
  if (!lo || !hi) return std::nullopt;
  CountText t;
  // When the upper end is more than WIDE_RANGE_RATIO times the lower, the lower count leads and
  // the upper is written as the maximum per dose. A ratio exactly at the limit stays an ordinary
  // range, because of the 1e-9.
  if (allowWide && *hi > *lo * WIDE_RANGE_RATIO + 1e-9) {
    std::string upper = mgLabel(*hi * c.strength, unit);
    t.mg = mgLabel(*lo * c.strength, unit);
    std::string head = fmtTabs(*lo) + c.unit;
    t.amount = head + " (" + (c.notePrefix ? *c.notePrefix + *t.mg + ", " : "") + "1회 최대 " + upper + ")";
    if (c.notePrefix) t.bare = head + " (1회 최대 " + upper + ")";
    t.range = tabsRange(*lo, *hi) + c.unit;
    // The milligrams reported are those of the upper end although the text leads with the lower:
    // steps 1 and 4 at strength 500 give 2000.
    t.mgValue = *hi * c.strength;
    return t;
  }
  t.amount = tabsRange(*lo, *hi) + c.unit;
  t.mg = mgRangeLabel(*lo * c.strength, *hi * c.strength, unit);
  if (c.notePrefix) {
    t.bare = t.amount;
    t.amount += " (" + *c.notePrefix + *t.mg + ")";
  }
  t.mgValue = *hi * c.strength;
  return t;
}

// The milligrams come from the count actually written, not from the calculated dose: a chosen
// count of 2 at strength 500 reports 1000, whatever the range asked for.
std::optional<CountText> practicalCount(const Counted& c, Pair tabs, const std::string& unit) {
  auto n = practicalTabs(tabs.first, tabs.second, c.mode);
  if (!n) return std::nullopt;
  CountText t;
  t.amount = fmtTabs(*n) + c.unit;
  t.mg = mgLabel(*n * c.strength, unit);
  if (c.notePrefix) {
    t.bare = t.amount;
    t.amount += " (" + *c.notePrefix + *t.mg + ")";
  }
  t.mgValue = *n * c.strength;
  return t;
}

// Looks through all products of the drug, not just the chosen one, since the note suggests
// changing to another product.
bool hasLiquidOrGranule(const Drug& d) {
  for (const auto& p : d.products)
    if (positive(p.mg_per_ml) || positive(p.mg_per_g)) return true;
  return false;
}

// Why no count fits: the note that replaces the regimen note.
std::string noCountNote(const Counted& c, Pair tabs, const Drug& d, const std::string& unit) {
  bool capsule = c.unit == "캡슐";
  // The order of the tests matters. A product used only whole gets its own reason whatever the
  // count. After that, an upper end below 0.9 units is a splitting problem, and anything larger is
  // a strength that does not fit: 0.3 to 0.8 asks for a liquid or compounding, 0.8 to 1.1 for
  // another strength.
  if (c.mode == CountMode::single)
    return "1" + c.unit + " 그대로만 쓰는 제품 — 나눌 수 없음 (허가: 조합·분할 투여 미확립), 다른 함량 제품 선택";
  if (tabs.second < 0.9) {
    if (hasLiquidOrGranule(d))
      return capsule ? "캡슐로 나누기 어려운 용량 — 물약 제품 고려" : "정제로 나누기 어려운 용량 — 물약 제품 고려";
    return capsule ? "캡슐은 나눌 수 없음 — 조제 필요" : "정제로 나누기 어려운 용량 — 조제 필요";
  }
  std::string form = c.unit == "정" ? "정제" : c.unit;
  return mgLabel(c.strength, unit) + " " + form + "로는 개수가 맞지 않는 용량 — 다른 함량 제품 선택";
}

}  // namespace

std::string fmtTabs(double n) {
  // The 1e-9 keeps a 2 that arithmetic left a hair too small from being floored to 1.
  double whole = std::floor(n + 1e-9);
  long long frac = toMilli(n - whole);
  const char* glyph = frac == 250 ? "¼" : frac == 500 ? "½" : frac == 750 ? "¾" : nullptr;
  if (frac == 0) return fmtNum(whole);
  if (!glyph) return fmtNum(n);
  // A zero whole part is dropped: 0.5 gives "½", while 1.5 splits into 1 and 500 thousandths and
  // gives "1½".
  return whole < 1 ? std::string(glyph) : fmtNum(whole) + glyph;
}

double practicalMl(double lo, double hi) { return syrupMl((lo + hi) / 2); }

std::optional<Pair> labelDoseMl(const LabelTable& rows, int i) {
  // Row 0 holds the headers, so index 0 is refused along with negative and too large ones.
  if (rows.empty() || i <= 0 || i >= (int)rows.size()) return std::nullopt;
  static const JsRegex space = JsRegex::literal("\\s", "g");
  static const JsRegex liquidWord = JsRegex::literal("이약|시럽|액|현탁");
  static const JsRegex range =
      JsRegex::literal("(\\d+(?:\\.\\d+)?)\\s*[~\\-∼～]\\s*(\\d+(?:\\.\\d+)?)\\s*(?:mL|ml|㎖)");
  static const JsRegex one = JsRegex::literal("(\\d+(?:\\.\\d+)?)\\s*(?:mL|ml|㎖)");
  std::vector<size_t> first, rest;
  for (size_t j = 0; j < rows[0].size(); ++j) {
    std::string h = space.replace(std::string_view(rows[0][j]), std::string_view(""));
    // Only columns headed per dose are read; a heading that also mentions the day is dropped, as
    // its figure could be a daily total. Spaces were removed first, so "1 회" matches too. Columns
    // naming a liquid are tried before the rest, each group in table order.
    if (h.find("1회") == std::string::npos || h.find("1일") != std::string::npos) continue;
    (liquidWord.test(h) ? first : rest).push_back(j);
  }
  first.insert(first.end(), rest.begin(), rest.end());
  const auto& row = rows[i];
  for (size_t j : first) {
    if (j >= row.size()) continue;
    // The range has to be tried before the single figure: on "5~10 mL" the single pattern would
    // find "10 mL" and lose the lower end.
    if (auto m = range.exec(std::string_view(row[j])))
      return Pair{std::stod(m->u8(1)), std::stod(m->u8(2))};
    if (auto m = one.exec(std::string_view(row[j]))) {
      double a = std::stod(m->u8(1));
      return Pair{a, a};
    }
  }
  return std::nullopt;
}

std::optional<std::string> productStrength(const Product& p, const Drug& d) {
  if (positive(p.mg_per_ml)) return fmtNum(*p.mg_per_ml) + " mg/mL";
  if (positive(p.unit_mg)) return mgLabel(*p.unit_mg, unitOf(d));
  if (positive(p.mg_per_g)) return "가루 " + fmtNum(*p.mg_per_g) + " mg/g";
  return std::nullopt;
}

// The cases run from the most specific to the plainest, and the first that applies returns: fixed
// text, total millilitres, millilitres per dose, counted units, granule grams, then bare
// milligrams. The first two return absent because their amount has no milligram figure.
std::optional<double> fillAmount(RxLine& line, const AmountInput& in) {
  const DoseLine& dose = in.dose;
  const Product* p = in.product;
  const std::string unit = unitOf(in.drug);
  if (dose.fixedAmount) {
    line.amount = *dose.fixedAmount;
    return std::nullopt;
  }
  if (dose.mlTotal) {
    line.amount = rangeText(*dose.mlTotal) + " mL";
    return std::nullopt;
  }
  if (p && dose.mlPerDose && dose.mlRaw && positive(p->mg_per_ml)) {
    bool inj = isInj(in.drug);
    auto practical = [&](double lo, double hi) { return inj ? injPracticalMl(lo, hi) : practicalMl(lo, hi); };
    double v = practical(dose.mlRaw->first, dose.mlRaw->second);
    bool fromTable = false;
    if (in.ctx.tables && in.ctx.matchRow) {
      TablePatient tp{in.patient.ageMonths, in.patient.weightKg};
      for (const auto& table : in.ctx.tables(in.drug, p)) {
        int i = in.ctx.matchRow(table, tp);
        // No data row of this table fits the patient, so the next table is tried.
        if (i <= 0) continue;
        auto ml = labelDoseMl(table, i);
        if (!ml) continue;
        // The label range is cut to the calculated range widened by 10% each way. Calculated 4 to
        // 6 mL with a label of 5 to 10 mL leaves 5 to 6.6, which is then rounded. With a label of
        // 8 to 10 mL nothing is left, so the calculated volume stays and a note quotes the label.
        // A single label figure that fits is used unrounded.
        double lo = std::max(ml->first, dose.mlRaw->first * 0.9);
        double hi = std::min(ml->second, dose.mlRaw->second * 1.1);
        if (lo <= hi + 1e-9) {
          v = ml->first == ml->second ? ml->first : practical(lo, hi);
          line.basis = "label-table";
          fromTable = true;
        } else {
          line.note = "허가 용량표는 " + rangeText(*ml) + " mL";
        }
        // The first table with a readable volume decides, even when it disagrees with the
        // calculation.
        break;
      }
    }
    line.amount = fmtNum(v) + " mL";
    // The step is added only to a line that already shows its working.
    if (!line.steps.empty()) {
      CalcStep s;
      s.label = fromTable ? "허가 용량표" : inj ? "주사 mL (내림)" : "실용 mL (내림)";
      s.kind = fromTable ? "table" : "round";
      s.value = {v, v};
      s.unit = "mL";
      line.steps.push_back(s);
    }
    if (dose.mlPerDose->second - dose.mlPerDose->first >= 0.05 - 1e-9) line.range = rangeText(*dose.mlPerDose) + " mL";
    // Milligrams follow the volume as rounded or taken from the label, so they match what is
    // shown: 5 mL at 32 mg/mL is 160.
    double mg = v * *p->mg_per_ml;
    line.mg = mgLabel(mg, unit);
    return mg;
  }
  if (p && dose.tabletsPerDose && positive(p->unit_mg)) {
    Counted c = countedOf(*p, in.drug);
    Pair tabs = *dose.tabletsPerDose;
    // Only a regimen stating milligrams per dose, or a dose chosen by band, may be written as a
    // range of counts. Other doses go straight to one practical count.
    bool fixedRange = in.regimen.mg_per_dose.present() || dose.bandLabel.has_value();
    std::optional<CountText> t;
    if (fixedRange) t = fixedRangeCount(c, tabs, unit, true);
    bool wide = t && t->range;
    if (!t) t = practicalCount(c, tabs, unit);
    std::optional<double> out;
    if (t) {
      line.amount = t->amount;
      line.amountBare = t->bare;
      line.mg = t->mg;
      out = t->mgValue;
    } else {
      // With no usable count the calculated milligrams are shown, noCountNote replaces the line's
      // note, and the upper end is returned.
      line.amount = mgRangeLabel(dose.mgPerDose.first, dose.mgPerDose.second, unit);
      line.note = noCountNote(c, tabs, in.drug, unit);
      out = dose.mgPerDose.second;
    }
    if (wide)
      line.range = t->range;
    else if (std::fabs(tabs.second - tabs.first) >= 0.01 - 1e-9)
      line.range = tabsRange(tabs.first, tabs.second) + c.unit;
    return out;
  }
  if (p && dose.gPerDose && positive(p->mg_per_g)) {
    double g = roundDose((dose.gPerDose->first + dose.gPerDose->second) / 2, RoundKind::granuleG);
    line.amount = fmtNum(g) + " g";
    if (dose.gPerDose->second - dose.gPerDose->first >= 0.05 - 1e-9) line.range = rangeText(*dose.gPerDose) + " g";
    double mg = g * *p->mg_per_g;
    line.mg = mgLabel(mg, unit);
    return mg;
  }
  line.amount = mgRangeLabel(dose.mgPerDose.first, dose.mgPerDose.second, unit);
  // An upper end of zero means there is no milligram dose to report, though the amount text has
  // been written.
  if (dose.mgPerDose.second > 0) return dose.mgPerDose.second;
  return std::nullopt;
}

// Follows the same order of measures as fillAmount, but without label tables, notes or the wide
// form, so text and bare differ only by the milligram note.
OtherAmount amountText(const ProductAmounts& a, Pair mg, const Drug& drug, const Product* p, bool fixedRange) {
  OtherAmount out;
  const std::string unit = unitOf(drug);
  auto mgOnly = [&] {
    out.text = out.bare = mgRangeLabel(mg.first, mg.second, unit);
    if (mg.second > 0) out.mg = mg.second;
  };
  if (p && a.mlRaw && positive(p->mg_per_ml)) {
    double v = isInj(drug) ? injPracticalMl(a.mlRaw->first, a.mlRaw->second) : practicalMl(a.mlRaw->first, a.mlRaw->second);
    out.text = out.bare = fmtNum(v) + " mL";
    out.mg = v * *p->mg_per_ml;
    out.mgText = mgLabel(*out.mg, unit);
  } else if (p && a.tabletsPerDose && positive(p->unit_mg)) {
    Counted c = countedOf(*p, drug);
    out.whole = c.mode != CountMode::tabs;
    out.unit = c.unit;
    std::optional<CountText> t;
    if (fixedRange) t = fixedRangeCount(c, *a.tabletsPerDose, unit, false);
    if (!t) t = practicalCount(c, *a.tabletsPerDose, unit);
    if (!t) {
      mgOnly();
      return out;
    }
    out.text = t->amount;
    out.bare = t->bare.value_or(t->amount);
    out.mgText = t->mg;
    out.mg = t->mgValue;
  } else if (p && a.gPerDose && positive(p->mg_per_g)) {
    double g = roundDose((a.gPerDose->first + a.gPerDose->second) / 2, RoundKind::granuleG);
    out.text = out.bare = fmtNum(g) + " g";
    out.mg = g * *p->mg_per_g;
    out.mgText = mgLabel(*out.mg, unit);
  } else {
    mgOnly();
  }
  return out;
}

}  // namespace tivra
