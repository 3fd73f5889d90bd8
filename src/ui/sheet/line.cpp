// One sheet line: the title row with its given-dose control, the rule line and the body (the ask
// for what is missing, or the figure with its basis, instruction, pills, choosers and calculation).
#include <algorithm>

#include "lib/sheet/card_map.h"
#include "lib/sheet/prep_steps.h"
#include "lib/sheet/prep_units.h"
#include "lib/text/format.h"
#include "lib/text/note.h"
#include "ui/html.h"
#include "ui/sheet/sheet.h"

namespace tivra::ui {

namespace {
using format::num;

// These kinds carry no dose. isDoseLine rejects them, and lineHtml gives them the short text form
// unless they have a figure or a hidden reason.
bool textKind(const PrepLine& l) { return l.kind == "info" || l.kind == "vital" || l.kind == "equip"; }

std::string pillHtml(const std::string& text, const std::string& color) {
  return "<span class=\"v2-pill " + color + "\">" + esc(text) + "</span>";
}

std::string productLabel(const SheetProduct& p) { return p.label ? *p.label : format::conc(p.conc, p.concUnit); }

std::string pillsHtml(const PrepLine& l) {
  std::string h;
  for (const std::string& f : l.flags)
    if (auto p = flagPill(l, f)) h += pillHtml(p->text, p->color);
  std::string note = publicNote(l.note);
  // The need to dilute is read from the wording of the public note, so a note phrased differently
  // raises no pill. The whole note becomes the pill's text.
  bool mustDilute = note.find("반드시 희석") != std::string::npos || note.find("희석 필수") != std::string::npos ||
                    note.find("희석해야") != std::string::npos;
  // A line that already has a dilution shows its own mixing instruction, so the warning would be
  // redundant there.
  if (mustDilute && !l.dilution) h += pillHtml(note, "orange");
  if (l.hasFlag("roundingDrift") && l.actualDose) {
    const SheetProduct* p = prep_detail::lineProduct(l);
    // The amount is converted from the product's unit back to the dose unit so it can be compared
    // with the ordered dose. Without a product or a possible conversion the pill is left out.
    auto back = p ? productAmountInDoseUnit(*l.actualDose, l.doseUnit, p->concUnit) : std::nullopt;
    if (back) h += pillHtml("실제 " + format::qty(*back, l.doseUnit), "gray");
  }
  if (l.dilutionSuggestion) h += pillHtml(prepSuggestText(l), "orange");
  return h.empty() ? "" : "<div class=\"v2-pills\">" + h + "</div>";
}

std::string productChooser(const PrepLine& l) {
  // With fewer than two products there is nothing to choose, so callers can append the result
  // without testing first.
  if (l.productChoices.size() < 2) return "";
  std::string h = "<div class=\"v2-prods\" role=\"group\" aria-label=\"제품 고르기\">";
  for (const SheetProduct* p : l.productChoices) {
    // The chosen product is found by pointer, not by id, so l.product has to point to the same
    // object as the entry in productChoices. A copy with equal contents would leave every button
    // unpressed.
    bool on = l.product == p;
    h += "<button type=\"button\" class=\"v2-prod" + std::string(on ? " on" : "") + "\" data-v2-prod=\"" + esc(p->id) +
         "\" data-v2-row=\"" + esc(l.rowId) + "\" aria-pressed=\"" + (on ? "true" : "false") + "\">" +
         esc(productLabel(*p)) + (on ? " ✓" : "") + "</button>";
  }
  h += "</div>";
  // The buttons show only a label or a concentration, so the full name is written out below once a
  // product is chosen.
  if (l.product) h += "<p class=\"v2-prodname\">" + esc(l.product->name) + "</p>";
  return h;
}

std::string mixChooser(const PrepLine& l) {
  if (!l.infusion || l.infusion->mixes.size() < 2) return "";
  std::string h = "<details class=\"v2-mixes\"><summary>농도 바꾸기 ›</summary>";
  for (const Mix& m : l.infusion->mixes) {
    // Mixes are matched by id, unlike products, because the infusion holds its current mix as an
    // object of its own.
    bool on = m.id == l.infusion->mix.id;
    h += "<button type=\"button\" class=\"v2-prod" + std::string(on ? " on" : "") + "\" data-v2-mix=\"" + esc(m.id) +
         "\" data-v2-row=\"" + esc(l.rowId) + "\" aria-pressed=\"" + (on ? "true" : "false") + "\">" + esc(m.label) +
         (on ? " ✓" : "") + "</button>";
  }
  return h + "</details>";
}

std::string para(const std::string& text) { return text.empty() ? "" : "<p>" + esc(text) + "</p>"; }

std::string statusHtml(const PrepLine& l) {
  return "<p class=\"v2-src\">" + esc(std::string(l.status == "reviewed" ? "검토됨" : "검토 전") + " · 출처 " + sourceText(l)) +
         "</p>";
}
}  // namespace

// The same test decides the given-dose button in lineHtml and the count of unreviewed lines in
// sheetHtml, so a change here moves both.
bool isDoseLine(const PrepLine& l) {
  return !textKind(l) && (!l.hidden || l.hidden == "needProduct");
}

// A mode other than "dot" or "label" gives no mark. For "hidden", lineHtml holds back the figure
// itself instead.
std::string pendingMark(const PrepLine& l, const std::string& mode) {
  if (l.status == "reviewed") return "";
  if (mode == "dot") return "<span class=\"v2-dot\" title=\"검토 전\"></span>";
  if (mode == "label") return "<span class=\"v2-pending\">검토 전</span>";
  return "";
}

// Collects the working as paragraphs in reading order: dosing weight, dose, millilitres, infusion,
// notes, review status. The results are taken from the line's stored fields and not recomputed, so
// the text shows the same values the line was built with.
std::string calcDetail(const PrepLine& l) {
  std::string h;
  // Infusions have their own block further down. Energy and fluid lines skip the dose arithmetic
  // and keep just the notes and status.
  bool dose = l.dose && l.kind != "infusion" && l.kind != "energy" && l.kind != "fluid";
  if (dose) {
    const std::string doseText = format::qty(*l.dose, l.doseUnit);
    // Both formulas below dereference ibw, so a dosing weight without it prints neither.
    if (l.dosingWeight && l.dosingWeight->ibw) {
      const DosingWeight& d = *l.dosingWeight;
      std::string bmi = d.bmi ? " — BMI " + num(*d.bmi) : "";
      if (d.basis == "IBW") h += para("IBW " + num(*d.ibw) + " kg" + bmi);
      // With an IBW of 60 kg and an actual weight of 100 kg the line reads 60 + 0.4 × (100 − 60) =
      // 76 kg. The final number is d.kg, so it has to have been derived by this same formula for
      // the line to add up.
      if (d.basis == "AdjBW")
        h += para("AdjBW = IBW " + num(*d.ibw) + " + 0.4 × (실체중 " + num(l.weightKg.value_or(0)) + " − IBW " +
                  num(*d.ibw) + ") = " + num(d.kg) + " kg" + bmi);
    }
    // The product of rate and weight is shown as rawDose, before the cap, and the capped dose
    // follows after an arrow. For example, 10 mg/kg × 60 kg = 600 mg → 최대 500 mg. Printing the
    // capped dose as the product would make the sum look wrong.
    if (l.rule.perKg && l.rawDose) {
      // The weight that was multiplied must be the one shown: the dosing weight with its basis
      // when that is something other than TBW, otherwise the patient's weight.
      bool dw = l.dosingWeight && !l.dosingWeight->basis.empty() && l.dosingWeight->basis != "TBW";
      std::string w = dw ? num(l.dosingWeight->kg) + " kg (" + l.dosingWeight->basis + ")" : num(l.weightKg.value_or(0)) + " kg";
      std::string t = num(*l.rule.perKg) + " " + format::unit(l.rule.unit) + "/kg × " + w + " = " +
                      format::qty(*l.rawDose, l.doseUnit);
      if (l.hasFlag("maxApplied")) t += " → 최대 " + doseText;
      h += para(t);
    } else {
      h += para(doseText);
    }
    const SheetProduct* p = prep_detail::lineProduct(l);
    bool diluted = l.dilution.has_value();
    // A diluted line is measured by what is drawn up, an undiluted one by what is delivered.
    OptNum ml = diluted ? l.drawMl : l.deliverMl;
    if (p && ml && !l.hidden) {
      // In "amp" mode the syringe is filled from the mixed solution, so the divisor is the final
      // concentration: 5 mg ÷ 1 mg/mL → 5 mL. In other dilutions the drug is drawn first and
      // diluted afterwards, so the product's own concentration divides: 100 mg ÷ 50 mg/mL → 2 mL.
      bool amp = diluted && l.dilution->mode == "amp";
      std::string c = amp ? format::conc(l.dilution->finalConc, p->concUnit) + " (희석)" : format::conc(p->conc, p->concUnit);
      h += para(doseText + " ÷ " + c + " → " + num(*ml) + " mL (내림)");
      if (stockMlShown(l) && l.dilution->stockConc && l.dilution->stockMl)
        h += para("원액이면 " + doseText + " ÷ " + format::conc(*l.dilution->stockConc, p->concUnit) + " → " +
                  num(*l.dilution->stockMl) + " mL (내림)");
    }
    // The dead space is stated apart from the division above, so the volume shown there still
    // matches the dose.
    if (l.deadSpaceMl && !l.hidden) h += para("분무기 남는 양 " + num(*l.deadSpaceMl) + " mL 더해 뽑기");
  }
  if (l.infusion) {
    const PrepInfusion& f = *l.infusion;
    // Amount over total volume gives the concentration, for example 4 mg / 50 mL = 0.08 mg/mL. The
    // right-hand side comes from finalConc with its own unit, which may differ from the mix's
    // amount unit.
    h += para(format::qty(f.drugAmount, f.mix.amountUnit) + " / " + num(f.totalMl) + " mL = " +
              format::conc(f.finalConc.n, f.finalConc.unit));
    if (f.rangeMlh) h += para("범위 " + num(f.rangeMlh->first) + "–" + num(f.rangeMlh->second) + " mL/h");
    if (f.maxMlh) h += para("최대 " + num(*f.maxMlh) + " mL/h");
  }
  // Both notes pass through publicNote before display, and para drops an empty one, so a line
  // without notes leaves no blank paragraph.
  if (const SheetProduct* p = prep_detail::lineProduct(l)) h += para(publicNote(p->note));
  h += para(publicNote(l.note));
  h += statusHtml(l);
  return "<details class=\"v2-calc\"><summary>계산 보기</summary>" + h + "</details>";
}

std::string lineHtml(const PrepLine& l, const LineOptions& o) {
  // A text line with a figure or a hidden reason must go the long way below, or its figure or its
  // ask would be lost.
  bool textOnly = textKind(l) && !l.hero && !l.hidden;
  // A plain text line is coloured as "ok" whatever its severity field says.
  std::string sev = textOnly ? "ok" : l.severity;
  std::string h = "<div class=\"v2-line sev-" + esc(sev) + "\" id=\"v2l-" + esc(l.rowId) + "\" data-v2-line=\"" +
                  esc(l.rowId) + "\" tabindex=\"0\">";
  h += "<div class=\"v2-line-h\">";
  if (o.adult) h += "<span class=\"v2-tag-adult\">성인</span>";
  h += "<b>" + esc(l.item) + "</b>" + pendingMark(l, o.mode);
  // The button takes precedence because it shows the recorded time itself. Where no button is
  // offered, a recorded time still appears as a plain mark, so the record stays visible on a line
  // that has since become hidden.
  if (o.give && isDoseLine(l)) {
    bool on = !o.given.empty();
    h += "<button type=\"button\" class=\"v2-give" + std::string(on ? " on" : "") + "\" data-v2-give=\"" + esc(l.rowId) +
         "\" title=\"투여한 시각을 기록\">" + (on ? "✓ " + esc(o.given) : std::string("투여함")) + "</button>";
  } else if (!o.given.empty()) {
    h += "<span class=\"v2-given\">✓ 투여함 " + esc(o.given) + "</span>";
  }
  h += "</div>";
  // The text form ends here and closes the outer div itself, skipping the rule, figure and
  // calculation.
  if (textOnly) return h + (l.text ? "<p class=\"v2-text\">" + esc(*l.text) + "</p>" : "") + "</div>";

  std::string rule = ruleText(l);
  if (!rule.empty()) h += "<p class=\"v2-rule\">" + esc(rule) + "</p>";
  bool pending = l.status != "reviewed";
  // The order of these branches is a rule: hidden reasons come first, then the hold on unreviewed
  // numbers, then the figure. Moving the figure up would print numbers that a hidden reason is
  // meant to suppress. This reason also brings the chooser, since picking a product is what
  // resolves it.
  if (l.hidden == "needProduct") {
    h += "<p class=\"v2-ask pick\">제품 고르기 ›</p>" + productChooser(l);
  } else if (l.hidden == "needWeight" || l.hidden == "needAge" || l.hidden == "needSex") {
    h += "<p class=\"v2-ask\">" + esc(hiddenWords(l)) + "</p>";
  } else if (l.hidden == "weightRed") {
    h += "<p class=\"v2-ask muted\">" + esc(hiddenWords(l)) + "</p>";
  } else if (l.hidden) {
    // The remaining reasons cannot be answered by filling in a field on the sheet line, so they
    // appear as a red pill and not as an ask.
    h += "<div class=\"v2-pills\">" + pillHtml(hiddenWords(l), "red") + "</div>";
  } else if (o.mode == "hidden" && pending && !o.revealPending) {
    // The calculation is withheld along with the figure, because it would reveal the same numbers.
    // The button carries the row id so that the line can be built again with revealPending set.
    h += "<button type=\"button\" class=\"btn ghost sm\" data-v2-reveal=\"" + esc(l.rowId) + "\">검토 전 숫자 보기</button>";
  } else if (l.hero) {
    // The chooser stays above the figure after a choice, so another product can still be picked.
    h += productChooser(l);
    std::string label = figureLabel(l);
    h += "<div class=\"v2-hero" + std::string(l.severity == "red" ? " red" : "") + "\"><span class=\"n\">" + esc(num(l.hero->n)) +
         "</span> <span class=\"u\">" + esc(format::unit(l.hero->unit)) + "</span>";
    if (!label.empty()) h += "<span class=\"l\">" + esc(label) + "</span>";
    // The mark is repeated beside the number, although pendingMark has already put it in the title
    // row.
    if (o.mode == "label" && pending) h += "<span class=\"v2-pending\">검토 전</span>";
    h += "</div>";
    std::string basis = basisText(l);
    // basisHtml escapes its parts and adds a span of its own, so escaping the result again would
    // show the tags as text.
    if (!basis.empty()) h += "<p class=\"v2-basis\">" + basisHtml(basis) + "</p>";
    std::string act = actionText(l);
    if (!act.empty()) h += "<p class=\"v2-act\">" + esc(act) + "</p>";
    std::string stock = stockLineText(l);
    if (!stock.empty()) h += "<p class=\"v2-act v2-stock\">" + esc(stock) + "</p>";
    h += pillsHtml(l) + mixChooser(l) + calcDetail(l);
  } else if (l.kind == "equip" && l.text) {
    h += "<p class=\"v2-text\">" + esc(*l.text) + "</p>";
  }
  return h + "</div>";
}

}  // namespace tivra::ui
