// A whole sheet (header, lines, sources) and the situation list with its values beside the first seven.
#include <algorithm>

#include "lib/rx/words.h"
#include "lib/text/format.h"
#include "lib/text/note.h"
#include "ui/html.h"
#include "ui/sheet/sheet.h"

namespace tivra::ui {

namespace {
using format::num;

// The lines' sources split at "," or ";", trimmed, without duplicates, in order of first appearance.
std::vector<std::string> sourcesOf(const std::vector<PrepLine>& lines) {
  // Duplicates are found by a linear search in the result itself, which keeps the order of first
  // appearance that a sorted set would lose.
  std::vector<std::string> out;
  for (const PrepLine& l : lines) {
    std::string s = sourceText(l);
    size_t from = 0;
    // Walks the label piece by piece. "A, B;A" yields "A", then " B" trimmed to "B", then a second
    // "A" that is dropped. The bound includes s.size(), so a trailing separator gives one last
    // empty piece and then ends.
    while (from <= s.size()) {
      size_t cut = s.find_first_of(",;", from);
      std::string part = s.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
      size_t a = part.find_first_not_of(" \t"), b = part.find_last_not_of(" \t");
      // A blank piece has no first character to keep, so it must become empty before substr is
      // called with a start of npos, which would throw.
      part = a == std::string::npos ? "" : part.substr(a, b - a + 1);
      if (!part.empty() && std::find(out.begin(), out.end(), part) == out.end()) out.push_back(part);
      if (cut == std::string::npos) break;
      from = cut + 1;
    }
  }
  return out;
}

}  // namespace

std::string sheetHtml(const SheetHead& head, const std::vector<PrepLine>& lines, const SheetPatient& patient,
                      const SheetOptions& o) {
  std::string h = "<section class=\"v2-sheet\" data-v2-sheet=\"" + esc(head.id) + "\">";
  h += "<div class=\"v2-sh-head\"><button type=\"button\" class=\"v2-back\" data-v2-back aria-label=\"뒤로\">←</button>"
       "<h2>" + esc(head.title) + "</h2>";
  // An empty patient text drops the whole patient block, including the button for a new patient.
  std::string pt = patientText(patient);
  if (!pt.empty()) {
    // The span's opening tag is left unclosed here so that the title with the estimate's
    // explanation can be added; the ">" follows after the test.
    h += "<span class=\"v2-pt\"";
    if (patient.weightSource == "추정" && patient.estimateNote) h += " title=\"추정 체중 — " + esc(*patient.estimateNote) + "\"";
    h += ">";
    h += esc(pt) + "</span>";
    // When the page's patient bar is present it already has this button, so a second one is left
    // out.
    if (!o.bar) h += newPatientBtn();
  }
  h += "</div>";
  // The lead needs lines to introduce, while the empty text needs their absence, so the two never
  // appear together.
  if (!o.lead.empty() && !lines.empty()) h += "<p class=\"v2-lead\">" + esc(o.lead) + "</p>";
  if (lines.empty() && !o.empty.empty()) h += "<p class=\"v2-ask\">" + esc(o.empty) + "</p>";
  int pending = 0;
  for (const PrepLine& l : lines) {
    LineOptions lo;
    lo.mode = o.mode;
    lo.give = o.give;
    // Looked up with find, because operator[] is not available on a const map. A row without an
    // entry keeps an empty mark, which lineHtml takes as not given.
    if (auto it = o.given.find(l.rowId); it != o.given.end()) lo.given = it->second;
    lo.adult = o.adultIds.count(l.rowId) > 0;
    h += lineHtml(l, lo);
    // Counts unreviewed dose lines only. Of three unreviewed lines, where one is of kind info, one
    // hidden by needWeight and one by needProduct, just the last counts.
    if (l.status != "reviewed" && isDoseLine(l)) ++pending;
  }
  h += "<div class=\"v2-sh-foot\">";
  // The number in the summary is that of distinct sources after splitting, not that of lines.
  auto sources = sourcesOf(lines);
  if (!sources.empty())
    h += "<details class=\"v2-ev\"><summary>근거 · 출처 " + std::to_string(sources.size()) + " ›</summary><p>" +
         esc(joinTexts(sources, " · ")) + "</p></details>";
  if (pending) h += "<p class=\"muted\">검토 전 " + std::to_string(pending) + "줄</p>";
  return h + "</div></section>";
}

std::string listHtml(const std::vector<ListItem>& items, const SheetPatient& patient, bool bar) {
  std::string h = "<section class=\"v2-list\">";
  std::string pt = patientText(patient);
  if (!pt.empty()) {
    h += "<p class=\"v2-pt-line\">" + esc(pt);
    if (patient.weightSource == "추정" && patient.estimateNote)
      h += " <span class=\"v2-est\">(" + esc(*patient.estimateNote) + ")</span>";
    if (!bar) h += newPatientBtn();
    h += "</p>";
  }
  // Collected separately so that the later situations can be wrapped in one grid after the first
  // seven, and the wrapper is omitted when there are none.
  std::string grid;
  for (size_t i = 0; i < items.size(); ++i) {
    // The situation pointer is followed without a test, so each item must have one set; the
    // default of ListItem is null.
    const Situation& s = *items[i].s;
    if (i < 7) {
      const std::string summary = items[i].summary.value_or("");
      // The arrow takes three bytes in UTF-8, hence the comparison of the last three bytes. It
      // marks a summary that asks for input, such as "나이 넣기 ›" from heroSummary, so changing the
      // arrow there also means changing it here.
      bool ask = summary.size() >= 3 && summary.compare(summary.size() - 3, 3, "›") == 0;
      h += "<button type=\"button\" class=\"v2-li\" data-v2-sit=\"" + esc(s.id) + "\"><b>" + esc(s.title) + "</b>";
      if (!summary.empty()) h += "<span class=\"h" + std::string(ask ? " ask" : "") + "\">" + esc(summary) + "</span>";
      h += "</button>";
    } else {
      grid += "<button type=\"button\" class=\"v2-gi\" data-v2-sit=\"" + esc(s.id) + "\">" + esc(s.title) + " ›</button>";
    }
  }
  if (!grid.empty()) h += "<div class=\"v2-grid\">" + grid + "</div>";
  return h + "</section>";
}

std::optional<std::string> heroSummary(const PrepLine* l, const std::optional<std::string>& shortName) {
  if (!l) return std::nullopt;
  // These asks have to come before the general test for hidden lines, which would otherwise return
  // nothing for them. A line hidden for want of weight has no ask here and does fall through to
  // that test.
  if (l->hidden == "needProduct") return "제품 고르기 ›";
  if (l->hidden == "needAge") return "나이 넣기 ›";
  if (l->hidden == "needSex") return "성별 넣기 ›";
  if (l->kind == "info" && l->short_) return *l->short_;
  if (l->hidden || !l->hero) return std::nullopt;
  std::string name = shortName ? *shortName : l->drug;
  // A shock line shows its first two energies and no name, for example "40 J → 80 J".
  if (l->energy) return num(l->energy->shocks[0]) + " J → " + num(l->energy->shocks[1]) + " J";
  std::string figure = num(l->hero->n) + " " + format::unit(l->hero->unit);
  if (l->kind == "equip") return name + " " + figure;
  std::string conc;
  if (l->dilution && l->dilution->mode == "amp") {
    // Without a chosen product the first choice supplies only the unit; the concentration itself
    // comes from the dilution.
    const SheetProduct* p = l->product ? l->product : l->productChoices.empty() ? nullptr : l->productChoices.front();
    conc = " (" + format::conc(l->dilution->finalConc, p ? p->concUnit : "mg/mL") + ")";
  } else if (l->hero->unit == "mL" && l->product && l->productChoices.size() >= 2) {
    // The product's strength is added only when it was picked among several, since the millilitres
    // depend on that choice.
    conc = " (" + (l->product->label ? *l->product->label : format::conc(l->product->conc, l->product->concUnit)) + ")";
  }
  std::string route = l->route == "IN" ? "코 분무" : l->route;
  // A chosen 50 mg/mL product with a figure of 2 mL by route IV reads as the name followed by "IV
  // 2 mL (50 mg/mL)". An empty route leaves no double space.
  return name + (route.empty() ? "" : " " + route) + " " + figure + conc;
}

}  // namespace tivra::ui
