// Weight-dose rows of the paediatric sheets: product, decided concentration, amounts and the row HTML.
#include "app/tools/weight_row.h"

#include <set>

#include "app/app.h"
#include "app/rx_answer.h"
#include "app/tools/tools.h"
#include "lib/calc/labels.h"
#include "lib/sheet/card_map.h"
#include "lib/sheet/epi.h"
#include "lib/text/note.h"
#include "ui/doc.h"
#include "ui/html.h"

namespace tivra {

using ui::esc;

// Turns a weight-based dose record into one HTML table row with a cell for each requested weight.
// Tools::weightRow first yields to an installed hook, then to the sheet engine through v2Line, and
// falls back to the local path when neither answers. On the local path rowProduct picks a product,
// decidedConc settles whether millilitres may be written, and rowAmount computes the figures for a
// column. The epinephrine kind is worked out once per row, because it changes both the calculation
// and the text shown.
const Product* rowProduct(const Drug& drug, std::optional<double> preferConc, const std::optional<std::string>& chosen) {
  if (drug.products.empty()) return nullptr;
  if (chosen)
    for (const Product& p : drug.products)
      if (p.item_seq == *chosen) return &p;
  if (preferConc)
    for (const Product& p : drug.products)
      if (p.mg_per_ml == preferConc) return &p;
  return &drug.products.front();
}

std::optional<double> decidedConc(const WeightDose& row, const Drug* drug, const Product* product, bool chosen) {
  if (!drug) return row.conc_mg_per_ml;
  // The set merges equal strengths: products at 10, 10 and 20 leave two entries and so need a user
  // choice, while 10 and 10 leave one. Products without a concentration for this unit don't count.
  std::set<double> concs;
  for (const Product& p : drug->products)
    if (auto c = concForUnit(row.unit, &p, drug->id)) concs.insert(*c);
  if (concs.empty()) return std::nullopt;
  std::optional<double> own = product ? concForUnit(row.unit, product, drug->id) : std::nullopt;
  // With one distinct strength the user's choice doesn't matter. If the picked product itself has
  // no concentration for the unit, the strength found among the drug's other products is used.
  if (concs.size() == 1) return own ? own : std::optional(*concs.begin());
  if (!product || !chosen) return std::nullopt;
  return own;
}

std::string perKgUnit(const std::string& unit) {
  // "mcg/min" becomes "mcg/kg/min", while plain "mg" matches no tail and becomes "mg/kg". The
  // length test must come first, since the unsigned subtraction would wrap for a unit shorter than
  // the tail.
  for (const char* tail : {"/h", "/min", "/일"}) {
    std::string t(tail);
    if (unit.size() >= t.size() && unit.compare(unit.size() - t.size(), t.size(), t) == 0)
      return unit.substr(0, unit.size() - t.size()) + "/kg" + t;
  }
  return unit + "/kg";
}

std::string rowBasis(const WeightDose& row) {
  // Bands replace the per-kg text and the maximum entirely. A band with min 10 and max 20 reads
  // "10 kg 초과~20 kg"; with max 10 alone it reads "~10 kg 이하".
  if (!row.bands.empty()) {
    std::string out;
    for (const WeightBand& b : row.bands) {
      std::string t;
      if (b.min_kg) t += fmtNum(*b.min_kg) + " kg 초과";
      if (b.max_kg) t += "~" + fmtNum(*b.max_kg) + " kg" + (b.min_kg ? "" : " 이하");
      if (b.dose.present()) t += (t.empty() ? "" : " ") + fmtRange({*b.dose.lo, *b.dose.hi}) + " " + row.unit;
      out += (out.empty() ? "" : " · ") + t;
    }
    return out;
  }
  std::string out;
  if (row.per_kg.present()) out = fmtRange({*row.per_kg.lo, *row.per_kg.hi}) + " " + perKgUnit(row.unit);
  if (row.max) out += " (최대 " + fmtNum(*row.max) + " " + row.unit + ")";
  return out;
}

std::optional<std::string> rowEpiKind(const WeightDose& row) {
  std::string text = row.label + " " + row.note.value_or("") + " " + row.route.value_or("");
  return epiKindOf(row.drug, text, row.unit);
}

RowAmount rowAmount(const WeightDose& row, double weightKg, std::optional<double> conc, const std::optional<std::string>& epiKind) {
  WeightDose r = row;
  // The concentration travels inside the row, so it is set on a copy and the caller's record keeps
  // its own. Whatever the record held is overwritten, also by nullopt when no concentration was
  // decided.
  r.conc_mg_per_ml = epiKind ? std::nullopt : conc;
  RowAmount out;
  out.result = computeWeightDose(r, weightKg);
  const WeightRowResult& res = out.result;
  // Returns before any text is built, so amount, ml and epiPlain stay empty. Callers have to test
  // outOfBand first.
  if (res.outOfBand.value_or(false)) {
    out.outOfBand = true;
    return out;
  }
  out.capped = res.capped;
  if (epiKind) out.epiPlain = epiView(*epiKind, res.amount).plain;
  out.amount = fmtRange(res.amount) + " " + res.unit;
  if (res.ml) out.ml = fmtRange(*res.ml) + " mL";
  return out;
}

// ---- The row HTML --------------------------------------------------------------------------

std::string Tools::weightRow(const WeightRowArgs& a) const {
  if (app_.seams_.weightRow) return app_.seams_.weightRow(a);
  const WeightDose& row = *a.row;
  std::string star = a.mineKey ? mineStar(*a.mineKey) : std::string();
  std::string sup = row.source ? ui::supLinks({*row.source}, srcOrder_) : std::string();
  // A row the card-row mapping knows is drawn from the sheet engine.
  if (a.v2Key)
    if (auto line = v2Line(*a.v2Key, a.weight.value_or(0))) {
      std::string h = "<tr><td data-col=\"약물\"><b>" + esc(row.label) + "</b>" + sup + a.extra + star;
      std::string note = publicNote(line->note);
      if (!note.empty()) h += "<br><small>" + esc(note) + "</small>";
      std::string conc = prodConcText(*line);
      h += "<br><small class=\"v2-same\" data-v2-row=\"" + esc(line->rowId) + "\" title=\"숫자는 상황 시트 줄 " + esc(line->rowId) +
           "과 같은 계산 · 출처 " + esc(line->sNo) + "\">상황 시트와 같은 계산" + (conc.empty() ? "" : " · " + esc(conc)) +
           "</small></td><td data-col=\"기준\">";
      std::string rule = prepRuleText(*line);
      for (size_t at = 0, next; at <= rule.size(); at = next + 3) {
        next = rule.find(" · ", at);
        if (next == std::string::npos) next = rule.size();
        h += (at ? "<br>" : "") + esc(rule.substr(at, next - at));
        if (next == rule.size()) break;
      }
      h += "</td>";
      for (double k : a.cols) {
        // The line is computed again for the column's weight. A column for which the engine gives
        // no line keeps an empty cell.
        auto l = v2Line(*a.v2Key, k);
        std::string cell;
        if (l && l->hidden) cell = esc(hiddenText(*l));
        else if (l) cell = "<b>" + esc(prepPlain(*l, rowEpiKind(row))) + "</b>" + (l->hasFlag("maxApplied") ? " <small>상한</small>" : "");
        h += "<td class=\"hl\" data-col=\"" + esc(fmtNum(k) + " kg") + "\">" + cell + "</td>";
      }
      return h + "</tr>";
    }
  const Drug* drug = row.drug ? findDrug(*app_.data_, *row.drug) : nullptr;
  std::optional<std::string> chosen;
  if (drug)
    if (auto it = app_.state_.productChoice.find(drug->id); it != app_.state_.productChoice.end()) chosen = it->second;
  const Product* product = drug ? rowProduct(*drug, a.preferConc, chosen) : nullptr;
  // The chosen flag compares item_seq again because rowProduct falls back to another product when
  // the stored choice is not among the drug's products. Without the check, that fallback would
  // count as the user's decision and put millilitres on the row.
  std::optional<double> conc = decidedConc(row, drug, product, chosen.has_value() && product && product->item_seq == *chosen);
  std::optional<std::string> epi = rowEpiKind(row);
  std::string h = "<tr><td data-col=\"약물\"><b>" + esc(row.label) + "</b>" + sup + a.extra + star;
  std::string note = doseNote(row.note);
  if (!note.empty()) h += "<br><small>" + esc(note) + "</small>";
  h += "</td><td data-col=\"기준\">" + esc(rowBasis(row)) + "</td>";
  for (double k : a.cols) {
    RowAmount r = rowAmount(row, k, conc, epi);
    std::string cell;
    // The order of cases matters: an out-of-band result has no texts to print, and an epinephrine
    // view takes the place of both the mL and the amount lines.
    if (r.outOfBand) {
      cell = "— 구간 밖";
    } else if (r.epiPlain) {
      cell = "<b class=\"wt-ml\">" + esc(*r.epiPlain) + "</b>";
    } else {
      if (r.ml) cell += "<b class=\"wt-ml\">" + esc(*r.ml) + "</b><br>";
      if (r.result.mlPerHour) cell += esc(fmtRange(*r.result.mlPerHour) + " mL/h") + "<br>";
      cell += "<span class=\"wt-amt\">" + esc(r.amount) + "</span>";
      if (r.capped) cell += " <small>상한</small>";
    }
    h += "<td class=\"hl\" data-col=\"" + esc(fmtNum(k) + " kg") + "\">" + cell + "</td>";
  }
  return h + "</tr>";
}

std::optional<PrepLine> Tools::v2Line(const std::string& key, double weightKg) const {
  // An empty result here is what sends weightRow to its local calculation.
  if (!app_.v2_ || !V2_MAP.count(key)) return std::nullopt;
  RowMap rows;
  // The index holds pointers to the engine's rows, not copies. It is rebuilt on each call, and
  // weightRow calls once for the row and once more per column.
  for (const Row* r : app_.v2_->rows()) rows[r->id] = r;
  ProductMap products = app_.v2_->productMap();
  LegacyPatient p;
  p.weightKg = weightKg;
  RxPatient rx = app_.rxPatient();
  // Age, sex and the estimated mark apply only to the column that equals the patient's own weight.
  // For a 12 kg patient and columns 10, 12 and 15, the 10 and 15 columns are computed from weight
  // alone.
  if (rx.weightKg && *rx.weightKg == weightKg) {
    p.ageMonths = rx.ageMonths;
    p.estimated = rx.weightEstimated;
    p.sex = rx.sex;
  }
  return legacyPrep(key, p, rows, products, readV2Picks(app_.env_.storage.get(V2_PROD_KEY)));
}

}  // namespace tivra
