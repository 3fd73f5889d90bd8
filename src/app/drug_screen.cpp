// The drug screen (see drug_screen.h): its patient, regimen rows, answer and page order.
#include "app/drug_screen.h"

#include "app/dose_text.h"
#include "app/label_views.h"
#include "app/regimen_rule.h"
#include "app/rx_answer.h"
#include "lib/links/links.h"
#include "lib/calc/labels.h"
#include "lib/calc/patient.h"
#include "lib/calc/regimen.h"
#include "lib/rx/build.h"
#include "lib/rx/line.h"
#include "lib/rx/words.h"
#include "lib/sheet/epi.h"
#include "lib/text/jsnum.h"
#include "ui/epi.h"
#include "ui/html.h"

namespace tivra {

using ui::esc;

namespace {

// An international dose takes the tag whatever the basis says. A basis other than "guideline" or
// "label" gets no tag, but the source link is still added.
std::string basisCell(const ScreenCtx& c, const Regimen& r) {
  std::string tag;
  if (r.intl)
    tag = "<span class=\"tag\" title=\"국내 허가 외 국제 원문 용량\">국내 허가 외 · " + esc(*r.intl) + "</span>";
  else if (r.basis == "guideline")
    tag = "<span class=\"tag\" title=\"진료지침 · 교과서 용량 — 허가 범위와 다를 수 있음\">지침</span>";
  else if (r.basis == "label")
    tag = "<span class=\"tag\" title=\"식약처 허가사항 용량\">허가</span>";
  if (r.source) tag += ui::supLinks({*r.source}, c.srcOrder);
  return tag;
}

std::string doseCell(const Drug& drug, const Regimen& r, const DoseLine& dose, const Product* product) {
  auto epi = epiKindOf(drug.id, r.id + " " + r.label + " " + drug.route);
  // The special view needs an unblocked dose above zero. A blocked line falls through to doseText,
  // which writes the reason instead of a number.
  if (epi && (*epi == "arrest" || *epi == "im") && !dose.blocked && dose.mgPerDose.second > 0) {
    EpiView v = epiView(*epi, dose.mgPerDose);
    return "<b class=\"dose\">" + esc(v.big) + "</b> <small>mg/회</small>" + epiLinesHtml(v);
  }
  return doseText(dose, product, drug.display_unit, drug.id);
}

std::string toolRow(const ScreenCtx& c) {
  // The chips switch lists at 14 days. With 10 days the short list 1, 3, 5, 7 is drawn and no chip
  // is on, since a chip lights only on an exact match.
  bool longCourse = c.rxDays && *c.rxDays >= 14;
  std::vector<int> days = longCourse ? std::vector<int>{14, 28, 30, 90} : std::vector<int>{1, 3, 5, 7};
  std::string h = "<div class=\"ans-tools\"><span class=\"days\" role=\"group\" aria-label=\"처방 일수\">";
  for (int d : days)
    h += std::string("<button type=\"button\" class=\"chip sm") + (c.rxDays == std::optional<double>(d) ? " on" : "") +
         "\" data-days=\"" + std::to_string(d) + "\">" + std::to_string(d) + "일</button>";
  h += "</span><button type=\"button\" class=\"link\" data-copy-care=\"\" title=\"보호자에게 줄 쉬운 말 안내\">보호자 안내</button>";
  if (c.shareLink)
    h += "<button type=\"button\" class=\"link\" data-copy-link=\"\" title=\"" + std::string(SHARE_TITLE_SCREEN) + "\">링크</button>";
  return h + "</div>";
}

}  // namespace

// The result points into drug.regimens, so the drug must outlive it. regimenRows relies on that
// address to find the selected row, so returning a copy would break the highlight.
const Regimen* selectedRegimen(const ScreenCtx& c, const Drug& drug) {
  if (!c.drugReg) return nullptr;
  for (const Regimen& r : drug.regimens)
    if (r.id == *c.drugReg) return &r;
  return nullptr;
}

DrugPatient drugPatient(const ScreenCtx& c, const Drug& drug) {
  DrugPatient p;
  bool anyFixed = false;
  for (const Regimen& r : drug.regimens) anyFixed = anyFixed || regimenIsFixed(r);
  // Adult defaults need both conditions: nothing entered, and at least one regimen that
  // regimenIsFixed accepts. The flag is then written to both patient copies, so product choice and
  // dose lines count the patient the same way.
  p.adultDefault = !c.hasAgeOrWeight && anyFixed;
  p.rx = c.rx;
  p.rx.adult = p.adultDefault;
  p.dose = c.entered;
  p.dose.adult = p.adultDefault;
  // For a patient not counted as a child, the first regimen with an mg_per_dose guides the product
  // choice. For a child, main stays null and pick gets no regimen.
  if (!isChildPatient(p.rx.ageMonths, p.rx.weightKg))
    for (const Regimen& r : drug.regimens)
      if (r.mg_per_dose.present()) {
        p.main = &r;
        break;
      }
  // This runs last because pick reads the adult flag and the main regimen set above.
  p.product = c.pick(drug, p.main, p.rx);
  return p;
}

std::vector<RegimenRow> regimenRows(const ScreenCtx& c, const Drug& drug, const DrugPatient& p) {
  std::vector<RegimenRow> rows;
  const Regimen* selected = selectedRegimen(c, drug);
  for (const Regimen& r : drug.regimens) {
    RegimenRow row;
    row.regimen = &r;
    row.product = c.pick(drug, &r, p.rx);
    // With more than one titration step, the maintenance product replaces the row's own choice if
    // one is found. This must happen before computeDrugDose, which works out the dose for
    // row.product.
    if (r.titration.size() > 1 && c.rxc.pick)
      if (const Product* keep = titrationMaintenanceProduct(drug, r, p.rx, c.rxc.pick, row.product)) row.product = keep;
    row.dose = computeDrugDose(drug, r, p.dose, row.product);
    row.child = regimenIsChild(r);
    std::string rule = regimenRule(r, drug.display_unit);
    // Products are compared by address. A row whose product differs from the screen's names it, so
    // the reader knows which strength its dose is based on.
    if (row.product && row.product != p.product) rule += " · " + productDisplayName(*row.product) + " 기준";
    bool on = selected == &r;
    // The row class becomes "hl", "muted", "hl muted" or nothing; the leading space is added only
    // when both apply.
    std::string cls = std::string(on ? "hl" : "") + (row.dose.blocked ? (on ? " muted" : "muted") : "");
    row.html = "<tr data-reg=\"" + esc(r.id) + "\" tabindex=\"0\"" + (cls.empty() ? "" : " class=\"" + cls + "\"") +
               (on ? " aria-selected=\"true\"" : "") + " title=\"" + (on ? "다시 누르면 모든 적응" : "이 적응만 한 줄 처방") +
               "\"><td data-col=\"적응\"><b>" + esc(r.label) + "</b><br><small>" + esc(rule) +
               "</small></td><td data-col=\"1회 · 횟수\">" + doseCell(drug, r, row.dose, row.product) +
               "</td><td data-col=\"근거\" data-nb-skip=\"\">" + basisCell(c, r) + "</td></tr>";
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {
// Falls back to 0 when no label is given or none matches, and also when there are no lines, so a
// caller must check for lines before indexing.
size_t indicationIndex(const RxResult& r, const std::optional<std::string>& selectedLabel) {
  if (selectedLabel)
    for (size_t i = 0; i < r.lines.size(); ++i)
      if (r.lines[i].context == selectedLabel) return i;
  return 0;
}
}  // namespace

RxResult oneIndication(const RxResult& r, const std::optional<std::string>& selectedLabel) {
  // The whole result is copied and only the lines are cut down. The copyText inside still covers
  // all indications; drugCopyText does the matching cut for that text.
  RxResult one = r;
  if (!r.lines.empty()) one.lines = {r.lines[indicationIndex(r, selectedLabel)]};
  return one;
}

std::string drugCopyText(const RxResult& r, const std::optional<std::string>& selectedLabel) {
  std::vector<std::string> lines;
  size_t start = 0;
  const std::string& t = r.copyText;
  // The "<=" keeps the piece after a final newline, so "a\n" gives "a" and an empty line, and an
  // empty text gives one empty line.
  while (start <= t.size()) {
    size_t end = t.find('\n', start);
    if (end == std::string::npos) end = t.size();
    lines.push_back(t.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty()) return {};
  size_t pick = indicationIndex(r, selectedLabel);
  std::vector<std::string> out{lines.front()};
  // The copy text numbers from 1, so index 0 looks for "1) ". This needs the numbering to follow
  // the order of r.lines. The bracket in the mark keeps "1) " from matching "11) ".
  std::string mark = std::to_string(pick + 1) + ") ";
  for (size_t i = 1; i < lines.size(); ++i) {
    if (!startsWith(lines[i], mark)) continue;
    out.push_back(lines[i].substr(mark.size()));
    // Continuation lines are known by three leading spaces; the first line without them ends the
    // block.
    for (size_t j = i + 1; j < lines.size() && startsWith(lines[j], "   "); ++j) out.push_back(lines[j]);
    break;
  }
  // Stops are gathered in a separate pass over all lines, since the loop above ends at the chosen
  // indication. They are kept whichever indication is selected, and even if no numbered line
  // matched.
  for (size_t i = 1; i < lines.size(); ++i)
    if (startsWith(lines[i], "✕ ")) out.push_back(lines[i]);
  return joinTexts(out, "\n");
}

ScreenOut renderDrug(const ScreenCtx& c, const Drug& drug) {
  ScreenOut out;
  DrugPatient p = drugPatient(c, drug);
  std::vector<RegimenRow> rows = regimenRows(c, drug, p);
  bool childRows = false;
  for (const RegimenRow& r : rows) childRows = childRows || r.child;

  std::string answer, rest;
  std::optional<ui::Section> omSec;
  std::optional<RxResult> result;
  bool asksWeight = false;
  if (!drug.regimens.empty()) {
    RxBuildOptions o;
    o.days = c.rxDays;
    // A null regimen leaves the builder without a selection; a chosen row narrows the
    // prescription.
    o.regimen = selectedRegimen(c, drug);
    result = buildDrugRx(drug, c.rx, c.rxc, o);
    AnswerPieces a = rxAnswer(c, *result, "drug", &drug);
    answer = a.top;
    rest = a.rest;
    omSec = a.omSec;
    asksWeight = a.asksWeight;
    out.heroSteps = a.heroSteps;
    out.answer = a.answer;
    out.message = a.message;
    // Only an answer that keeps its prescription fills these fields. out.rx holds the full result,
    // while copyText and textRx are both cut to the selected label, so the pasted texts agree on
    // one indication.
    if (a.keepRx) {
      out.rx = result;
      const Regimen* sel = selectedRegimen(c, drug);
      std::optional<std::string> label = sel ? std::optional<std::string>(sel->label) : std::nullopt;
      out.copyText = drugCopyText(*result, label);
      out.textRx = oneIndication(*result, label);
    }
  } else {
    std::vector<std::string> parts{drug.name_ko};
    if (drug.class_) parts.push_back(*drug.class_);
    if (!drug.route.empty()) parts.push_back(drug.route);
    // A drug without regimens has nothing to calculate, so the answer is its name, class and route
    // with the label extract, and result stays empty.
    answer = ui::ansMsg("label", "<p>" + esc(joinTexts(parts, " · ")) + "</p>" + labelInline(c, drug, p.product));
    out.message = ui::textOf(answer);
  }
  std::string h = "<article class=\"doc v4\" data-kind=\"drug\">";
  ui::Head head;
  head.title = drug.name_ko;
  head.small = drug.name_en;
  h += ui::headHtml(head);
  h += c.seams.safety.supplyLine(drug);
  h += answer;
  // The weight question appears when adult defaults are in use although the table has child rows,
  // unless the answer block already asks it.
  if (!c.hasAgeOrWeight && p.adultDefault && childRows && !asksWeight)
    h += ui::askWeightHtml("소아면 체중을 알려 주세요", c.askWeight);
  if (c.toolsOpen && result && !result->lines.empty()) h += toolRow(c);
  h += rest;
  // Sections get a null result for a drug without regimens, which drugSections tells apart from a
  // result without lines.
  std::vector<ui::Section> secs = drugSections(c, drug, p, rows, result ? &*result : nullptr, omSec);
  h += ui::tocHtml(secs);
  h += ui::moreHtml(secs, ui::stepsHtml(out.heroSteps), c.openSecs);
  h += ui::evHtml(drug.sources, c.data.sources, drug.review.date.value_or(""), c.links, "", {}, c.openSecs);
  h += c.seams.reportLine("drug:" + drug.id);
  h += c.seams.aiBox("drug:" + drug.id);
  out.html = h + "</article>";
  return out;
}

}  // namespace tivra
