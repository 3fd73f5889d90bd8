// The weight-dose table of a card (classic rows and rows from the preparation-line engine), the
// product and concentration of a row, and the child view of card lines.
#include <algorithm>

#include "app/card/card_screen.h"
#include "app/safety.h"
#include "app/tools/weight_row.h"
#include "lib/calc/labels.h"
#include "lib/calc/rates.h"
#include "lib/calc/round.h"
#include "lib/calc/weight_row.h"
#include "lib/card/card.h"
#include "lib/childview/childview.h"
#include "lib/rx/infusion_order.h"
#include "lib/sheet/epi.h"
#include "lib/text/jsnum.h"
#include "lib/text/note.h"
#include "ui/epi.h"
#include "ui/html.h"
#include "ui/kidmask.h"
#include "ui/supply.h"

namespace tivra {

using ui::esc;

namespace {

// Turns a card's weight-dose rows into table rows and rewrites adult fixed doses in card text for
// a child. Both jobs try the preparation-line engine first through v2LineOf; a row it does not
// cover takes the classic path, where rowWithConc settles the concentration and computeWeightDose
// the amount. Epinephrine rows get their own wording on both paths. KidView decides per line
// whether to show the text as written, a version worked out for the child's weight, or a masked
// one. It keeps pointers to the context and card, which must outlive it.
bool has(std::string_view s, std::string_view x) { return s.find(x) != std::string_view::npos; }

// Containers without a positive volume are dropped, which keeps later divisions by volume valid.
// The rest run from smallest to largest, and equal sizes keep their product order.
std::vector<Container> containersOf(const Product& p) {
  std::vector<Container> out;
  for (const Ampule& a : p.ampules)
    if (a.ml && *a.ml > 0) out.push_back({*a.ml, a.unit});
  std::stable_sort(out.begin(), out.end(), [](const Container& a, const Container& b) { return a.ml < b.ml; });
  return out;
}

// The label, note and route are joined because the kind may be told by any of them. No value means
// the row is treated as an ordinary drug.
std::optional<std::string> epiKindOfRow(const WeightDose& row) {
  return epiKindOf(row.drug, row.label + " " + row.note.value_or("") + " " + row.route.value_or(""), row.unit);
}

}  // namespace

// Returns no line when the sheet data is absent or the key is not mapped, and callers then use the
// classic calculation. With whole false only the weight is passed, because a standard column such
// as 50 kg does not stand for this patient, whose age, height and sex would not belong to it.
std::optional<PrepLine> v2LineOf(const CardCtx& c, const std::string& key, double w, bool whole) {
  if (!c.v2) return std::nullopt;
  if (!V2_MAP.count(key)) return std::nullopt;
  RowMap rows;
  for (const Row* r : c.v2->rows()) rows[r->id] = r;
  LegacyPatient p;
  p.weightKg = w;
  if (whole) {
    p.ageMonths = c.pt.ageMonths;
    p.heightCm = c.pt.heightCm;
    p.sex = c.pt.sex;
    p.estimated = c.pt.weightEstimated;
  }
  return legacyPrep(key, p, rows, c.v2->productMap(), c.v2Picks);
}

// Keeps at most three decimals and drops trailing zeros: 0.12345 becomes 0.123 and 2.0 becomes 2.
std::string cardNum(double x) { return jsPlainString(jsRound(x * 1000) / 1000); }

// The cell content is inserted as HTML, so it must already be escaped. An entered weight of 50 or
// 70 is highlighted but keeps the plain column name; 62 is named "입력 62 kg".
std::string weightCell(double k, bool entered, const std::string& cell) {
  bool standard = k == 50 || k == 70;
  return "<td data-col=\"" + esc((entered && !standard ? "입력 " : "") + cardNum(k)) + " kg\"" + (entered ? " class=\"hl\"" : "") +
         ">" + cell + "</td>";
}

const Drug* cardDrug(const CardCtx& c, const OptText& id) {
  if (!id) return nullptr;
  for (const Drug& d : c.sc.data.drugs)
    if (d.id == *id) return &d;
  return nullptr;
}

std::string rangeText(Pair p) { return p.first == p.second ? cardNum(p.first) : cardNum(p.first) + "~" + cardNum(p.second); }

std::string perKgText(const WeightDose& row) {
  std::string u = row.unit;
  std::string range = row.per_kg.present() ? rangeText({*row.per_kg.lo, *row.per_kg.hi}) : "";
  // A time ending has to stay last, so the kilogram goes before it: 5 with "mcg/min" becomes "5
  // mcg/kg/min", while "mg" simply becomes "mg/kg".
  for (const char* tail : {"/h", "/min", "/일"}) {
    std::string t(tail);
    if (u.size() > t.size() && u.compare(u.size() - t.size(), t.size(), t) == 0)
      return range + " " + u.substr(0, u.size() - t.size()) + "/kg" + t;
  }
  return range + " " + u + "/kg";
}

// The first row with a positive concentration wins for each drug, so the order of rows on the card
// matters.
std::map<std::string, double> preferredConcs(const Card& card) {
  std::map<std::string, double> out;
  for (const WeightDose& r : card.weight_doses)
    if (r.drug && r.conc_mg_per_ml && *r.conc_mg_per_ml > 0 && !out.count(*r.drug)) out[*r.drug] = *r.conc_mg_per_ml;
  return out;
}

namespace {
std::optional<std::string> chosenSeq(const CardCtx& c, const Drug& drug) {
  if (!c.productChoice) return std::nullopt;
  auto it = c.productChoice->find(drug.id);
  return it == c.productChoice->end() ? std::nullopt : std::optional<std::string>(it->second);
}
}  // namespace

const Product* cardProduct(const CardCtx& c, const Drug& drug, std::optional<double> preferred) {
  return rowProduct(drug, preferred, chosenSeq(c, drug));
}

// Returns a copy whose concentration fits the product in use; the card's own row is not changed. A
// row without a known drug keeps the concentration it came with.
WeightDose rowWithConc(const CardCtx& c, const WeightDose& row, const std::map<std::string, double>& prefs) {
  WeightDose r = row;
  const Drug* d = cardDrug(c, row.drug);
  if (!d) return r;
  std::optional<double> pref;
  if (auto it = prefs.find(d->id); it != prefs.end()) pref = it->second;
  bool chosen = chosenSeq(c, *d).has_value();
  // Epinephrine rows drop the concentration because their volumes are worded by epiView. The
  // chosen flag tells decidedConc whether the product was picked by the user or found by default.
  r.conc_mg_per_ml = epiKindOfRow(row) ? std::nullopt : decidedConc(row, d, cardProduct(c, *d, pref), chosen);
  // Only the units that turn into millilitres keep a concentration.
  if (r.conc_mg_per_ml && !(row.unit == "mg" || row.unit == "mcg" || row.unit == "g" || row.unit == "U" ||
                            row.unit == "mg PE" || row.unit == "mEq"))
    r.conc_mg_per_ml.reset();
  return r;
}

// Words one dose row for the child's weight, or returns nothing if no child amount can be given.
// The engine is asked first, so a mapped row is answered before the adult fixed-dose test below is
// reached.
std::optional<std::string> kidRowText(const CardCtx& c, const WeightDose& row, double w, const Card& card) {
  if (auto line = v2LineOf(c, v2Key("card", card.id, row.label), w, true)) {
    std::string rule = line->rule.perKg ? cardNum(*line->rule.perKg) + " " + line->doseUnit + "/kg × " + cardNum(w) + " kg"
                                        : cardNum(w) + " kg";
    std::string t = row.label + ": " + rule + " = " + prepPlain(*line, epiKindOfRow(row));
    if (line->max) t += " · 최대 " + cardNum(*line->max) + " " + line->doseUnit;
    return t;
  }
  if (isFixedRow(row) && !isChildRow(row)) return std::nullopt;  // an adult fixed amount
  WeightDose r = rowWithConc(c, row, preferredConcs(card));
  WeightRowResult res = computeWeightDose(r, w);
  // A blocked row or a weight outside the bands yields no text, so no number is offered in place
  // of the adult dose.
  if (res.blocked || res.outOfBand.value_or(false)) return std::nullopt;
  // A per-kilogram row shows its multiplication, such as "10 mg/kg × 12 kg". A banded row has no
  // single factor, so it names the weight.
  std::string basis = row.bands.empty() ? perKgText(row) + " × " + cardNum(w) + " kg" : cardNum(w) + " kg 구간";
  std::string amount;
  if (auto kind = epiKindOfRow(row); kind && res.amount.second > 0) amount = epiView(*kind, res.amount).plain;
  else amount = rangeText(res.amount) + " " + res.unit;
  std::string t = row.label + ": " + basis + " = " + amount;
  if (res.ml) t += " (" + rangeText(*res.ml) + " mL)";
  if (res.capped) t += " · 상한 적용";
  if (row.max) t += " · 최대 " + cardNum(*row.max) + " " + row.unit;
  std::string note = doseNote(row.note);
  if (!note.empty()) t += " · " + note;
  return t;
}

KidView kidView(const CardCtx& c, const Card& card) {
  KidView k;
  k.c = &c;
  k.card = &card;
  // A card already written for children is left alone, since its fixed amounts are not adult ones.
  k.on = card.population != std::optional<std::string>("child") && isChildPt(c.pt.ageMonths, c.pt.weightKg);
  if (c.sc.safety && c.sc.safety->supply) k.supply = &c.sc.safety->supply->items;
  return k;
}

// Text without an adult fixed dose passes through escaped. Otherwise a swap for the child's weight
// is tried, and when the weight is missing or no swap is found the line is masked, so the adult
// amount is not shown as the child's.
std::string KidView::line(const std::string& text, bool link) const {
  if (!hasAdultFixed(text)) return esc(text);
  if (c->pt.weightKg) {
    ChildSwapContext ctx;
    ctx.w = *c->pt.weightKg;
    ctx.ageMonths = c->pt.ageMonths;
    // The callback captures this object and reads the weight again, so it must be used only while
    // this call runs and the weight is present.
    ctx.rowText = [this](const WeightDose& r) { return kidRowText(*c, r, *c->pt.weightKg, *card); };
    if (auto s = childSwap(text, *card, c->sc.data.drugs, ctx))
      return "<span class=\"tag kid\">소아 " + cardNum(*c->pt.weightKg) + " kg</span> " + esc(s->text);
  }
  std::string h = ui::maskedLineHtml(text);
  if (link && c->pedsLoaded) h += " <button type=\"button\" class=\"link\" data-open=\"tool:peds\">소아 응급 한 장 ›</button>";
  return h;
}

std::string KidView::show(const std::string& text, bool link) const {
  return on ? line(text, link) : esc(text);
}

// Child replacement comes before supply marking. Such a line returns early without touching the
// seen set, so a supply item in it is not recorded as already shown.
std::string KidView::tagged(const std::string& text, bool link, std::set<std::string>& seen) const {
  if (on && hasAdultFixed(text)) return line(text, link);
  return supply ? ui::ksLineHtml(text, *supply, seen) : esc(text);
}

// Draws one table row and, if out is given, records the same cells as plain text. The weight-only
// probe below decides for the whole row between engine and classic layout, so one row does not mix
// the two.
std::string weightRow(const CardCtx& c, const WeightRowArgs& a, CardRowOut* out) {
  const WeightDose& row = *a.row;
  const std::vector<double>& cols = a.cols;
  std::optional<double> w = a.weight, preferred = a.preferConc;
  std::string key = a.v2Key.value_or("");
  if (out) out->label = row.label;
  std::string sup = (row.source ? ui::supLinks({*row.source}, c.sc.srcOrder) : "") + a.extra +
                    (a.mineKey ? c.sc.seams.mineStar(*a.mineKey) : std::string());
  std::string cells;
  std::string first, basis;
  if (v2LineOf(c, key, w.value_or(0), false)) {
    // The same calculation as the situation sheet's row.
    std::optional<PrepLine> head = v2LineOf(c, key, w.value_or(0), true);
    first = "<b>" + esc(row.label) + "</b>" + sup;
    if (head) {
      std::string note = publicNote(head->note);
      if (!note.empty()) first += "<br><small>" + esc(note) + "</small>";
      std::string conc = prodConcText(*head);
      first += "<br><small class=\"muted\" title=\"숫자는 상황 시트 줄 " + esc(head->rowId) + "과 같은 계산\" data-v2-row=\"" +
               esc(head->rowId) + "\">상황 시트와 같은 계산" + (conc.empty() ? "" : " · " + esc(conc)) + "</small>";
      std::string rule = prepRuleText(*head);
      // Splits the rule at each separator so that every part gets its own line in the basis
      // column.
      size_t at = 0;
      while (true) {
        size_t sep = rule.find(" · ", at);
        basis += (basis.empty() ? "" : "<br>") + esc(rule.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
        if (sep == std::string::npos) break;
        // The separator is four bytes long, because the middle dot takes two bytes in UTF-8 and
        // has a space on each side.
        at = sep + 4;
      }
    }
    for (double k : cols) {
      // The match is exact, so the column list must hold the very value of the entered weight.
      // Only that column is calculated with the patient's age, height and sex.
      bool entered = w && k == *w;
      auto l = v2LineOf(c, key, k, entered);
      std::string cell;
      if (l) {
        if (l->hidden) {
          cell = esc(hiddenText(*l));
          // A line hidden for lack of a product still offers a way on: the button carries the drug
          // name, or the row label if the drug is unknown, with this column's weight.
          if (*l->hidden == "needProduct") {
            const Drug* d = cardDrug(c, row.drug);
            cell += " <button type=\"button\" class=\"link\" data-v2-goto=\"" +
                    esc((d ? d->name_ko : row.label) + " " + cardNum(k) + "kg") +
                    "\" title=\"상황 시트에서 농도를 고르면 여기에도 같이 쓰입니다 (이 기기에 기억)\">농도 고르기 ›</button>";
          }
        } else {
          cell = esc(prepPlain(*l, epiKindOfRow(row)));
        }
        if (l->hasFlag("max")) cell += " <span class=\"tag\">상한</span>";
      }
      // A column without a line is still recorded and drawn as an empty cell, which keeps the
      // cells aligned with the columns.
      if (out) out->cells.push_back({k, ui::textOf(cell)});
      cells += weightCell(k, entered, cell);
    }
    return "<tr><td data-col=\"약물\">" + first + "</td><td data-col=\"기준\">" + basis + "</td>" + cells + "</tr>";
  }

  const Drug* drug = cardDrug(c, row.drug);
  const Product* product = drug ? cardProduct(c, *drug, preferred) : nullptr;
  // This product concentration serves the container count further down. The millilitres in the
  // cells come from the concentration set by rowWithConc, which may be dropped for the unit.
  std::optional<double> unitConc = drug ? concForUnit(row.unit, product, drug->id) : std::nullopt;
  std::map<std::string, double> prefs;
  if (drug && preferred) prefs[drug->id] = *preferred;
  WeightDose r = rowWithConc(c, row, prefs);
  auto epi = epiKindOfRow(row);

  first = "<b>" + esc(row.label) + "</b>" + sup;
  std::string note = doseNote(row.note);
  if (!note.empty()) first += "<br><small>" + esc(note) + "</small>";
  if (row.infusion && row.infusion->drug_mg && row.infusion->diluent_ml) {
    double mg = *row.infusion->drug_mg, dil = *row.infusion->diluent_ml;
    std::string h = "희석 " + cardNum(mg) + " mg";
    std::optional<double> drugMl;
    if (product && product->mg_per_ml && *product->mg_per_ml > 0) {
      // Looks for the smallest container that makes up the drug amount in whole units. For 50 mg
      // at 1 mg/mL, a 20 mL container gives 2.5 and is passed over, while a 50 mL one gives 1 and
      // is named. The 0.01 tolerance absorbs floating-point error.
      for (const Container& ct : containersOf(*product)) {
        double n = mg / (ct.ml * *product->mg_per_ml);
        if (n >= 1 && std::abs(n - jsRound(n)) <= 0.01) {
          h += " (" + (product->display ? *product->display : product->name) + " " + cardNum(jsRound(n)) + ct.unit + " " +
               cardNum(jsRound(n) * ct.ml) + " mL)";
          break;
        }
      }
      // The drug volume is worked out even if no container fits a whole number of times, because
      // the mixture wording below uses it.
      drugMl = mg / *product->mg_per_ml;
    }
    std::string diluent = row.infusion->diluent.empty() ? "희석액" : row.infusion->diluent;
    h += " " + mixtureWords(dil, false, drugMl, diluent) + " = " + cardNum(infusionConcMcgPerMl(mg, dil)) + " mcg/mL";
    first += "<br><small>" + esc(h) + "</small>";
    if (drug)
      first += " <button type=\"button\" class=\"link\" data-open=\"drug:" + esc(drug->id) +
               "\" title=\"약 화면 지속주입 계산에서 희석 규격을 고르면 여기에 기억됩니다\">희석 고르기 ›</button>";
  }

  if (!row.bands.empty()) {
    std::vector<std::string> parts;
    // The lower limit is exclusive and the upper inclusive. A band of 10 to 20 kg reads "10 kg
    // 초과~20 kg", and one with just an upper limit reads "~20 kg 이하".
    for (const WeightBand& b : row.bands) {
      std::string range;
      if (b.min_kg) range = cardNum(*b.min_kg) + " kg 초과";
      if (b.max_kg) range += (range.empty() ? "~" + cardNum(*b.max_kg) + " kg 이하" : "~" + cardNum(*b.max_kg) + " kg");
      std::string dose = b.dose.present() ? rangeText({*b.dose.lo, *b.dose.hi}) + " " + row.unit : "";
      parts.push_back(range.empty() ? dose : range + " " + dose);
    }
    for (size_t i = 0; i < parts.size(); ++i) basis += (i ? " · " : "") + esc(parts[i]);
  } else {
    basis = esc(perKgText(row));
    if (row.max) basis += "<br>최대 " + esc(cardNum(*row.max) + " " + row.unit);
  }

  // Holds the number of doses a day when the row gives a daily total; above 1, each cell also
  // shows the single dose, so 600 mg in 3 doses adds 200 mg.
  auto daily = dailyRowSplit(row);
  for (double k : cols) {
    bool entered = w && k == *w;
    WeightRowResult res = computeWeightDose(r, k);
    std::vector<std::string> parts;
    std::string cell;
    // The order matters: a blocked or out-of-band result is caught before its amount is read, and
    // epinephrine wording needs an amount above zero.
    if (res.blocked) {
      cell = esc(*res.blocked);
    } else if (res.outOfBand.value_or(false)) {
      cell = "— 구간 밖";
    } else if (epi && res.amount.second > 0) {
      EpiView v = epiView(*epi, res.amount);
      cell = "<b class=\"dose\">" + esc(v.big) + "</b>" + epiLinesHtml(v);
    } else {
      // The first part is set in bold, so the volume leads when there is one and the dose leads
      // otherwise.
      if (res.ml) parts.push_back(rangeText(*res.ml) + " mL");
      if (res.mlPerHour) parts.push_back(rangeText(*res.mlPerHour) + " mL/h");
      parts.push_back(rangeText(res.amount) + " " + res.unit);
      // Adds the hourly figure beside the per-minute one: 50 mcg/min is 3 mg/h.
      if (row.drug == std::optional<std::string>("inj_nicardipine") && row.unit == "mcg/min")
        parts.push_back("= " + rangeText({mcgMinToMgH(res.amount.first), mcgMinToMgH(res.amount.second)}) + " mg/h");
      if (daily && *daily > 1) {
        Pair one = splitDaily(res.amount, *daily);
        parts.push_back("1회 " + rangeText(one) + " " + unitPerDose(row.unit));
      }
      if (unitConc && *unitConc > 0 && product) {
        // The count covers the upper end of the range: up to 15 mg at 10 mg/mL means 1.5 mL must
        // be available. The size is added when the product comes in more than one, since the count
        // alone would be ambiguous.
        double upper = res.amount.second / *unitConc;
        std::vector<Container> cs = containersOf(*product);
        if (auto need = containerFor(upper, cs))
          parts.push_back(std::to_string(need->n) + need->unit + (cs.size() > 1 ? " (" + cardNum(need->ml) + " mL)" : ""));
      }
      if (res.capped) parts.push_back("상한");
      for (size_t i = 0; i < parts.size(); ++i)
        cell += (i ? "<br>" : "") + std::string(i == 0 ? "<b>" : "") + esc(parts[i]) + (i == 0 ? "</b>" : "");
    }
    if (out) out->cells.push_back({k, ui::textOf(cell)});
    cells += weightCell(k, entered, cell);
  }
  return "<tr><td data-col=\"약물\">" + first + "</td><td data-col=\"기준\">" + basis + "</td>" + cells + "</tr>";
}

}  // namespace tivra
