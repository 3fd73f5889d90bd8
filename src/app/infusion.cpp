// The continuous-infusion calculator (see infusion.h).
#include "app/infusion.h"

#include <cmath>

#include "lib/calc/rates.h"
#include "lib/text/jsnum.h"
#include "ui/html.h"

namespace tivra {

using ui::esc;

namespace {
// Computes a continuous infusion and renders its panel, result boxes and order text. infState
// picks the starting mixture, updateInf applies one edited control, and infCalc derives amount,
// volume, concentration and rate from that state. The render and copy functions take the InfState
// and the InfCalc side by side, so infCalc has to run again after an edit, or text and numbers
// drift apart. Nothing is stored here; the caller owns the state.
bool has(std::string_view s, std::string_view x) { return s.find(x) != std::string_view::npos; }
// Keeps a number and its unit on one line. It must run on text that is already escaped, because
// escaping afterwards would break the entities it inserts.
std::string nb(const std::string& s) {
  std::string out;
  for (char ch : s) out += ch == ' ' ? std::string("&nbsp;") : std::string(1, ch);
  return out;
}
}  // namespace

std::string productName(const Product& p) { return p.display ? *p.display : p.name; }

// The first container decides for the whole product: if it is counted in units, only rates that
// start with "U/" stay, such as "U/h"; otherwise only the others do, such as "mcg/kg/min". With no
// containers the mass rates are kept.
std::vector<std::string> infUnits(const Drug& drug, const std::vector<InfContainer>& cs) {
  std::vector<std::string> out;
  bool units = !cs.empty() && cs.front().units;
  for (const std::string& u : drug.infusion_units)
    if ((u.rfind("U/", 0) == 0) == units) out.push_back(u);
  return out;
}

// Tries a card mixture first, then the drug's default infusion. If neither applies, the defaults
// of InfState stand: one container in 100 mL with the drug volume counted.
InfState infState(const AppData& data, const Drug& drug, const Product& product) {
  InfState s;
  s.seq = product.item_seq;
  std::vector<InfContainer> cs = containersFor(product);
  std::vector<std::string> units = infUnits(drug, cs);
  if (!units.empty()) s.unit = units.front();
  const CardInfusion* mix = nullptr;
  for (const Card& c : data.cards) {
    for (const WeightDose& r : c.weight_doses)
      if (r.drug == drug.id && r.infusion) {
        mix = &*r.infusion;
        break;
      }
    // The inner break leaves only the loop over one card's doses; this one ends the search, so the
    // first matching card wins.
    if (mix) break;
  }
  // With a card mixture the diluent volume alone is the total; in the other cases the drug volume
  // is added to it.
  s.incl = !mix;
  if (mix && !cs.empty()) {
    double mg = mix->drug_mg.value_or(0);
    for (size_t i = 0; i < cs.size(); ++i) {
      double n = cs[i].amount > 0 ? mg / cs[i].amount : 0;
      // Accepts only a whole number of containers, with a little room for rounding. For 200 mg, a
      // 150 mg container gives 1.33 and is passed over, while a 50 mg one gives 4 and is taken.
      if (n >= 1 && std::abs(n - jsRound(n)) <= 0.01) {
        s.ampIdx = i;
        s.count = jsRound(n);
        break;
      }
    }
    s.dil = mix->diluent_ml.value_or(s.dil);
  } else if (drug.infusion_default && !cs.empty()) {
    if (auto m = stdDilution(drug, *drug.infusion_default, cs)) {
      s.ampIdx = m->idx;
      s.count = m->count;
      s.dil = m->dil;
      s.incl = m->incl;
      s.std = m->std;
    }
  }
  return s;
}

// Leaves ok false when the product, the chosen container or the unit is missing. The container
// list is filled in before that test, so renderInfusion can tell a product without containers from
// an incomplete state.
InfCalc infCalc(const Drug& drug, const Product* product, const InfState& s, std::optional<double> w) {
  InfCalc k;
  if (!product) return k;
  k.cs = containersFor(*product);
  if (s.ampIdx >= k.cs.size() || s.unit.empty()) return k;
  (void)drug;
  k.ok = true;
  k.c = k.cs[s.ampIdx];
  k.amount = k.c.amount * s.count;
  // Two containers of 200 in 5 mL with 90 mL diluent make an amount of 400 in 100 mL, or in 90 mL
  // when the drug volume isn't counted.
  k.total = s.dil + (s.incl ? k.c.ml * s.count : 0);
  k.conc = mixConcentration(k.amount, k.total);
  InfusionInput in;
  // A single dose goes in as a range with equal ends, which is why infBoxes can show just the
  // first value of the rate.
  if (s.dose) in.dose = Pair{*s.dose, *s.dose};
  in.unit = s.unit;
  in.weightKg = w;
  in.conc = k.conc;
  k.rate = calc(in);
  k.needWeight = has(s.unit, "/kg/") && !w;
  // The reverse check needs a typed rate, a concentration and, for a unit with "/kg/", the weight;
  // otherwise back stays empty.
  if (s.rate && k.conc && !k.needWeight) k.back = infusionDoseFromRate(*s.rate, s.unit, *k.conc, w);
  k.concText = infConcText(k.conc, k.c.units, s.unit);
  return k;
}

InfBoxes infBoxes(const Product& p, const InfState& s, const InfCalc& k) {
  InfBoxes b;
  if (!k.ok) return b;
  // Less than one container of a units product is shown as a volume: 0.5 of a 10 mL vial reads "5
  // mL".
  std::string count = k.c.units && s.count < 1 ? infTrim(s.count * k.c.ml) + " mL" : infTrim(s.count) + "개";
  b.mix = esc(productName(p) + " " + count + " = ") + "<b>" + nb(esc(infAmountText(k.amount, k.c.units))) + "</b>" +
          nb(esc(" · 총 " + infTrim(k.total) + " mL")) + " → <b>" + nb(esc(k.concText)) + "</b>";
  // The missing weight is tested first, so its warning takes the place of any rate.
  if (k.needWeight) b.rate = "<span class=\"warn\">체중 —</span>";
  else if (k.rate.ok && k.rate.value) b.rate = "<b>" + nb(esc(infTrim(k.rate.value->first) + " mL/h")) + "</b>";
  else b.rate = "<span class=\"muted\">용량을 넣으면 mL/h</span>";
  if (s.rate && !k.needWeight && k.back) b.back = nb(esc("= " + jsPlainString(*k.back) + " " + s.unit));
  return b;
}

// Returns nothing for a drug without infusion units or without a product, and only a short notice
// when the product has no containers.
std::string renderInfusion(const Drug& drug, const Product* product, const InfState& s, const InfCalc& k,
                           const std::string& weightField) {
  if (drug.infusion_units.empty() || !product) return {};
  std::string h = "<section class=\"inf-panel\" data-inf-drug=\"" + esc(drug.id) + "\">";
  if (k.cs.empty())
    return h + "<h3>지속 주입 계산</h3><p class=\"muted\">이 제품은 농도·규격 정보가 없어 계산할 수 없습니다 — 다른 제품을 고르세요.</p></section>";
  h += "<h3>지속 주입 계산 <small class=\"muted\">" + esc("펌프 속도 mL/h · " + productName(*product) + " 농도 기준") +
       "</small> <button type=\"button\" class=\"btn sm\" data-inf-copy=\"" + esc(drug.id) + "\">복사</button></h3>";
  h += "<div class=\"inf-row\"><label>규격 <select data-inf=\"amp\">";
  for (size_t i = 0; i < k.cs.size(); ++i)
    h += "<option value=\"" + std::to_string(i) + "\"" + (i == s.ampIdx ? " selected" : "") + ">" + esc(k.cs[i].label) + "</option>";
  h += "</select></label> <label>개수 <input type=\"number\" min=\"0\" step=\"0.5\" data-inf=\"count\" value=\"" +
       esc(infTrim(s.count)) + "\"></label> + <label>희석액 <input type=\"number\" min=\"0\" step=\"10\" data-inf=\"dil\" value=\"" +
       esc(infTrim(s.dil)) + "\"> mL</label> <label><input type=\"checkbox\" data-inf=\"incl\"" + (s.incl ? " checked" : "") +
       "> 약 부피 포함</label></div>";
  if (s.std) {
    std::string t = *s.std == "ok" ? "표준 농도(ASHP S4S 성인 지속주입)" : "표준 농도(ASHP S4S)와 다름 — 앰플이 딱 맞지 않아 가장 가까운 양";
    if (drug.infusion_default && drug.infusion_default->text) t += " · " + *drug.infusion_default->text;
    h += "<p class=\"muted small\">" + esc(t) + "</p>";
  }
  InfBoxes b = infBoxes(*product, s, k);
  h += "<p class=\"inf-out\" id=\"inf-mix\">" + b.mix + "</p>";
  bool kg = false;
  // Looks at all units of the drug, not just the selected one, so the weight box doesn't come and
  // go as the unit changes.
  for (const std::string& u : drug.infusion_units) kg = kg || has(u, "kg");
  if (kg) h += weightField;
  h += "<div class=\"inf-row\"><label>용량 <input type=\"number\" min=\"0\" step=\"any\" placeholder=\"입력\" data-inf=\"dose\" value=\"" +
       (s.dose ? esc(jsPlainString(*s.dose)) : std::string()) + "\"></label> <select data-inf=\"unit\">";
  for (const std::string& u : infUnits(drug, k.cs))
    h += "<option" + std::string(u == s.unit ? " selected" : "") + ">" + esc(u) + "</option>";
  h += "</select> → <span class=\"inf-out\" id=\"inf-rate\">" + b.rate + "</span></div>";
  h += "<div class=\"inf-row\"><label>속도로 확인 <input type=\"number\" min=\"0\" step=\"any\" placeholder=\"mL/h\" data-inf=\"rate\" value=\"" +
       (s.rate ? esc(jsPlainString(*s.rate)) : std::string()) + "\"> mL/h</label> <span class=\"inf-out\" id=\"inf-back\">" + b.back +
       "</span></div>";
  return h + "</section>";
}

InfusionOrderText infText(const Drug& drug, const Product& p, const InfState& s, const InfCalc& k, std::optional<double> w) {
  (void)drug;
  InfusionOrder o;
  o.product = productName(p);
  o.count = s.count;
  o.amountText = infAmountText(k.amount, k.c.units);
  o.diluentMl = s.dil;
  o.concText = k.concText;
  o.totalMl = k.total;
  o.drugVolumeCounted = s.incl;
  // Set only when the container's volume is known, so an unknown volume isn't passed on as 0 mL.
  if (k.c.ml > 0) o.drugMl = k.c.ml * s.count;
  o.calc = k.rate;
  // Without the weight, a rate per kg has no valid result, so the order is told so whatever calc
  // returned.
  if (k.needWeight) o.calc.ok = false;
  o.dose = s.dose;
  o.unit = s.unit;
  o.weightKg = w;
  return infusionOrderText(o);
}

InfCopy infCopy(const Drug& drug, const Product& p, const InfState& s, const InfCalc& k, std::optional<double> w) {
  InfCopy out;
  InfusionOrderText t = infText(drug, p, s, k, w);
  std::string missing;
  if (t.missing)
    for (const std::string& m : *t.missing) missing += (missing.empty() ? "" : " · ") + m;
  // A high-alert drug is refused while an input is missing; for another drug the text is still
  // copied and the toast says what is lacking.
  if (drug.high_alert && t.missing) {
    out.refused = true;
    out.toast = "필수 칸: " + (missing.empty() ? std::string("용량") : missing) + " — 고위험 약은 속도까지 정해져야 복사합니다";
    return out;
  }
  out.text = t.txt;
  if (!t.missing) out.toast = "주입 계산을 복사했습니다";
  else if (!missing.empty()) out.toast = "희석 문구만 복사했습니다 — " + missing + "을 넣으면 속도도 같이 복사됩니다";
  else out.toast = "희석 문구만 복사했습니다";
  return out;
}

void updateInf(InfState& s, const std::string& which, const std::string& value, bool checked) {
  double v = jsNumber(value);
  // Empty text counts as unreadable, not as zero: clearing the dose or rate box unsets the value,
  // whereas clearing the count or diluent box gives 0.
  bool readable = !value.empty() && std::isfinite(v);
  // The fraction is cut off, and an index past the last container is caught by the bounds test in
  // infCalc.
  if (which == "amp") s.ampIdx = readable && v >= 0 ? size_t(v) : 0;
  else if (which == "count") s.count = readable && v >= 0 ? v : 0;
  else if (which == "dil") s.dil = readable && v >= 0 ? v : 0;
  else if (which == "incl") s.incl = checked;
  else if (which == "dose") s.dose = readable && v >= 0 ? std::optional<double>(v) : std::nullopt;
  else if (which == "rate") s.rate = readable && v >= 0 ? std::optional<double>(v) : std::nullopt;
  else if (which == "unit") s.unit = value;
}

}  // namespace tivra
