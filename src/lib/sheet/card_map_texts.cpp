// The short texts the classic screens build from a sheet line: hidden reasons, concentration,
// dilution and suggestion, the plain fragment for copies, the rule and the calculation steps.
#include <algorithm>

#include "lib/text/format.h"
#include "lib/sheet/prep_steps.h"
#include "lib/sheet/card_map.h"

namespace tivra {

using format::num;

namespace {
const SheetProduct* productOf(const PrepLine& l) { return prep_detail::lineProduct(l); }
// The product's own label, when it has one, replaces the formatted concentration.
std::string concOf(const SheetProduct* p) {
  if (!p) return "";
  return p->label ? *p->label : format::conc(p->conc, p->concUnit);
}
// With no product on the line, mg/mL is assumed for the texts that need a unit.
std::string unitOf(const PrepLine& l) {
  const SheetProduct* p = productOf(l);
  return p ? p->concUnit : "mg/mL";
}
bool positive(const OptNum& v) { return v && *v > 0; }
}  // namespace

// Gives an empty text both for a line that is not hidden and for a reason not listed here.
std::string hiddenText(const PrepLine& l) {
  if (!l.hidden) return "";
  const std::string& h = *l.hidden;
  if (h == "needProduct") return "제품 고르기 ›";
  if (h == "needWeight") return "체중을 넣어 주세요";
  if (h == "needAge") return "나이를 넣어 주세요";
  if (h == "ageBlocked") return "이 나이에는 쓰지 않음";
  if (h == "weightRed") return "숫자 숨김 — 체중 확인";
  if (h == HIDDEN_DATA_ERROR) return l.dataError.value_or("데이터 오류") + " — 숫자 숨김";
  return "";
}

std::string prodConcText(const PrepLine& l) {
  if (l.product) return concOf(l.product);
  // Without a chosen product, the first choice speaks for the line only if it is the sole one or
  // the line has a dilution. Otherwise the result is empty, so that one of several concentrations
  // is not shown as settled.
  if (!l.productChoices.empty() && (l.dilution || l.productChoices.size() == 1)) return concOf(l.productChoices[0]);
  return "";
}

// Turns a line into the epinephrine view, reusing its volumes. Needs a visible line with a dose
// and a draw above zero; a kind other than arrest or im gives none. Both ends of each Pair are
// equal, so single figures are shown.
std::optional<EpiView> prepEpiView(const PrepLine& l, const std::string& kind) {
  if (l.hidden || !l.dose || !positive(l.drawMl)) return std::nullopt;
  Pair mg{*l.dose, *l.dose};
  EpiMl ml;
  if (kind == "arrest") {
    // With an ampoule dilution, drawMl is the diluted volume and stockMl the undiluted one.
    // Without these, ml stays empty and epiView works out both volumes from the milligrams.
    if (l.dilution && l.dilution->mode == "amp" && l.dilution->stockMl) {
      ml.dil = Pair{*l.drawMl, *l.drawMl};
      ml.stock = Pair{*l.dilution->stockMl, *l.dilution->stockMl};
    }
    return epiView("arrest", mg, ml);
  }
  if (kind == "im") {
    ml.dil = ml.stock = Pair{*l.drawMl, *l.drawMl};
    return epiView("im", mg, ml);
  }
  return std::nullopt;
}

OptNum prepMl(const PrepLine& l) { return l.kind == "fluid" ? l.fluidMl : l.drawMl; }

std::string prepSuggestText(const PrepLine& l) {
  if (!l.dilutionSuggestion) return "";
  const DilutionSuggestion& s = *l.dilutionSuggestion;
  // The amount taken up is the vial's volume when known, otherwise one ampoule.
  std::string take = s.vialMl ? "바이알 " + num(*s.vialMl) + " mL" : "1 A";
  return take + " + NS " + num(s.addMl) + " mL → " + format::conc(s.finalConc, unitOf(l)) + " → " + num(s.drawMl) + " mL";
}

std::string prepDilText(const PrepLine& l) {
  if (!l.dilution) return "";
  const PrepDilution& d = *l.dilution;
  if (d.mode == "amp") {
    // A part of an ampoule is given in mL, whole ampoules as a count.
    std::string take = d.portionMl ? num(*d.portionMl) + " mL" : std::to_string(d.ampCount) + " A";
    return take + " + " + d.diluent + " " + num(d.addMl) + " mL 섞어 " + format::conc(d.finalConc, unitOf(l));
  }
  return "+ " + d.diluent + " " + num(d.addMl) + " mL → 총 " + num(d.totalMl.value_or(0)) + " mL";
}

// The order of the cases matters: hidden lines are settled first, then epinephrine, fluids, lines
// without a dose, suggested dilutions, and last the ordinary dose with its volume. A cap mark is
// added wherever figures are printed.
std::string prepPlain(const PrepLine& l, const OptText& epiKind) {
  std::string cap = l.hasFlag("maxApplied") ? " · 상한" : "";
  const SheetProduct* p = productOf(l);
  std::string name = p ? " (" + p->name + ")" : "";
  if (l.hidden) {
    // The dose does not depend on the product, so it is still given here, with the concentrations
    // to choose from. Other hidden reasons give only their message.
    if (*l.hidden == "needProduct" && l.dose) {
      std::string concs;
      for (auto* c : l.productChoices) concs += (concs.empty() ? "" : " · ") + concOf(c);
      return format::qty(*l.dose, l.doseUnit) + " — 제품 고르기 (농도 " + concs + ")" + cap;
    }
    return hiddenText(l);
  }
  // When prepEpiView has nothing to show, control falls through to the general text below.
  if (epiKind)
    if (auto v = prepEpiView(l, *epiKind)) return v->plain + cap;
  if (l.kind == "fluid") return positive(l.fluidMl) ? num(*l.fluidMl) + " mL" + cap : "";
  if (!l.dose) return "";
  std::string dose = format::qty(*l.dose, l.doseUnit);
  // Comes before the draw check, so a line that needs dilution shows the suggestion's volume and
  // not its own draw.
  if (l.dilutionSuggestion) return dose + " — 희석 필요: " + prepSuggestText(l) + name + cap;
  if (!positive(l.drawMl)) return dose + cap;
  std::string t = dose + " = " + num(*l.drawMl) + " mL";
  if (l.dilution) t += " " + prepDilText(l);
  return t + name + cap;
}

std::string prepRuleText(const PrepLine& l) {
  std::vector<std::string> parts;
  std::string unit = format::unit(l.rule.unit);
  // A per-kilogram rule wins over a fixed one when both are set.
  if (l.rule.perKg) {
    std::string t = num(*l.rule.perKg) + " " + unit + "/kg";
    if (l.rule.range) t += " (범위 " + num(l.rule.range->first) + "–" + num(l.rule.range->second) + ")";
    parts.push_back(t);
  } else if (l.rule.fixed) {
    parts.push_back(num(*l.rule.fixed) + " " + unit);
  }
  // The maximum is named only when it actually limited this dose. The dosing weight below likewise
  // appears only when its basis is not TBW.
  if (l.hasFlag("maxApplied") && l.max) parts.push_back("최대 " + format::qty(*l.max, l.doseUnit));
  if (l.dosingWeight && !l.dosingWeight->basis.empty() && l.dosingWeight->basis != "TBW")
    parts.push_back("투여 체중 " + l.dosingWeight->basis + " " + num(l.dosingWeight->kg) + " kg");
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " · ") + p;
  return out;
}

// Lists the calculation in order: weight, multiplication, limit, then division into millilitres.
// The figures are taken from the line and not calculated again, so the steps agree with the result
// shown. A line without a weight has no steps.
std::vector<CalcStep> prepSteps(const PrepLine& l) {
  std::vector<CalcStep> s;
  if (!l.weightKg) return s;
  auto step = [&](std::string label, double v, std::string unit, const char* kind, std::string text = "") {
    s.push_back(CalcStep{std::move(label), std::move(text), Pair{v, v}, std::move(unit), std::string(kind)});
  };
  const auto& dw = l.dosingWeight;
  if (dw && !dw->basis.empty() && dw->basis != "TBW")
    step("투여 체중 " + dw->basis + " (실체중 " + num(*l.weightKg) + " kg" + (dw->bmi ? " · BMI " + num(*dw->bmi) : "") + ")",
         dw->kg, "kg", "input");
  else step(l.weightSource == "추정" ? "체중 (나이로 추정)" : "체중", *l.weightKg, "kg", "input");
  std::string unit = format::unit(l.rule.unit);
  // Shows the dose before any limit. If rawDose is 0.6 mg and the maximum 0.5 mg, this step ends
  // at 0.6 and the cap step below at 0.5.
  if (l.rule.perKg && l.rawDose) step("× " + num(*l.rule.perKg) + " " + unit + "/kg", *l.rawDose, l.doseUnit, "mul");
  if (l.kind == "fluid") {
    // A fluid gets a second step only when its volume differs from the raw figure, named as the
    // cap if one was applied and as rounding down otherwise. Fluids end here, since they have no
    // concentration to divide by.
    if (l.fluidMl && l.rawDose && *l.fluidMl != *l.rawDose) {
      if (l.hasFlag("maxApplied") && l.max) step("상한 적용 (최대 " + num(*l.max) + " mL)", *l.fluidMl, "mL", "cap");
      else step("내림", *l.fluidMl, "mL", "round");
    }
    return s;
  }
  if (l.dose && l.hasFlag("maxApplied") && l.max)
    step("상한 적용 (최대 " + format::qty(*l.max, l.doseUnit) + ")", *l.dose, l.doseUnit, "cap");
  else if (l.dose && l.hasFlag("minApplied")) step("하한 적용", *l.dose, l.doseUnit, "cap");
  // A hidden line keeps its weight and dose steps but gets no volume.
  if (l.hidden || !positive(l.drawMl)) return s;
  if (l.dilution && l.dilution->mode == "amp") {
    // The divisor is the concentration after mixing, and the mixing itself goes in the step's
    // text. The undiluted volume follows only when stockMlShown allows it.
    step("÷ " + format::conc(l.dilution->finalConc, unitOf(l)) + " (희석)", *l.drawMl, "mL", "div", prepDilText(l));
    if (stockMlShown(l) && l.dilution->stockConc && l.dilution->stockMl)
      step("원액 " + format::conc(*l.dilution->stockConc, unitOf(l)) + "이면", *l.dilution->stockMl, "mL", "div");
    return s;
  }
  // Here the draw is measured at the product's own concentration; in "dose" mode the diluent is
  // added afterwards, so that step ends at the total volume.
  if (const SheetProduct* p = productOf(l)) {
    step("÷ " + concOf(p) + " (내림)", *l.drawMl, "mL", "div");
    if (l.dilution && l.dilution->mode == "dose")
      step("+ " + l.dilution->diluent + " " + num(l.dilution->addMl) + " mL", l.dilution->totalMl.value_or(0), "mL", "div");
  }
  return s;
}

}  // namespace tivra
