// The code clock's panels and band as HTML.
#include "ui/sheet/code_panel.h"

#include <cmath>

#include "lib/text/jsnum.h"
#include "ui/html.h"

namespace tivra::ui {

namespace {
// Turns the code clock's view records into HTML, with no state of its own. codeTopHtml puts the
// band first, then either the end box and log or the working panel for the clock; codeBottomHtml
// draws the log with its own foot or end box. The cycle, epinephrine and mark builders return just
// the inside of containers that carry ids, so the same functions serve the first drawing and later
// rewrites. The button helper inserts attributes and labels unescaped, so it takes markup and
// never raw record text.
std::string btn(const std::string& attr, const std::string& label, bool disabled = false, const std::string& cls = "btn ghost sm") {
  return "<button type=\"button\" class=\"" + cls + "\" " + attr + (disabled ? " disabled" : "") + ">" + label + "</button>";
}

// The elapsed time sits in an element with its own id, so it can be replaced without redrawing the
// band and its end button.
std::string bandHtml(const CodePanelView& v) {
  std::string rosc = v.rosc ? " rosc" : "";
  return "<div class=\"v2-code-band" + rosc + "\"><span class=\"v2-code-dot" + rosc + "\" aria-hidden=\"true\"></span> "
         "<b class=\"v2-code-el\" id=\"" + CODE_ELAPSED_ID + "\">" + esc(v.elapsed) + "</b> <span class=\"v2-code-pt\">" +
         esc(v.patient) + "</span> " + btn("data-v2-code-end", "끝내기") + "</div>";
}

// An empty head adds no heading line. The row id is repeated on the row button and its edit
// buttons, which ties a press to its record.
std::string logListHtml(const CodeLogView& log) {
  std::string h = "<ol class=\"v2-code-log\">";
  if (!log.head.empty()) h += "<li class=\"h\">" + esc(log.head) + "</li>";
  for (const CodeLogRowView& r : log.rows) {
    std::string id = std::to_string(r.id);
    h += "<li><button type=\"button\" class=\"v2-code-row" + std::string(r.rosc ? " rosc" : "") + "\" data-v2-code-row=\"" + id +
         "\" aria-expanded=\"" + (r.editing ? "true" : "false") + "\">" + esc(r.text) + "</button>";
    // The minute and delete buttons exist only while the row is marked as editing, in step with
    // aria-expanded above.
    if (r.editing)
      h += "<span class=\"v2-code-edit\">" + btn("data-v2-code-minus=\"" + id + "\"", "−1분") +
           btn("data-v2-code-plus=\"" + id + "\"", "+1분") + btn("data-v2-code-del=\"" + id + "\"", "지움") + "</span>";
    h += "</li>";
  }
  return h + "</ol>";
}

// The handoff array has a fixed size of three, so three paragraphs are drawn even when a line is
// empty.
std::string endBoxHtml(const CodeEndView& e) {
  std::string h = "<div class=\"v2-code-endbox\">" + btn("data-v2-code-copy", "기록 복사") + "<div class=\"v2-code-handoff\">";
  for (const std::string& line : e.handoff) h += "<p>" + esc(line) + "</p>";
  // The clear button keeps the same attribute before and during confirmation; only its label and
  // class change. The second press must be told apart by the confirm state, not by the markup.
  h += "</div>" + btn("data-v2-code-handoff", "전원 노티 복사", false, "btn sm") + btn("data-v2-code-continue", "계속") +
       btn("data-v2-code-clear", e.confirm ? "한 번 더 누르면 기록을 지웁니다" : "지우고 닫기", false,
           e.confirm ? "btn sm danger" : "btn ghost sm");
  return h + "</div>";
}

// The kbd tags in the labels work because btn does not escape its label.
std::string footHtml(bool canUndo) {
  return "<div class=\"v2-code-foot\">" + btn("data-v2-code-undo", "되돌리기 <kbd>⌫</kbd>", !canUndo) +
         btn("data-v2-code-copy", "기록 복사 <kbd>Enter</kbd>") + "</div>";
}
}  // namespace

// Any clock other than "seizure" gets the general start label.
std::string codeStartHtml(const std::string& clock) {
  return "<div class=\"v2-code-start\"><button type=\"button\" class=\"btn v2-code-go\" data-v2-code-start=\"" + esc(clock) +
         "\">" + (clock == "seizure" ? "경련 시계 시작" : "코드 시작") + " <kbd>Space</kbd></button></div>";
}

std::string codeCycleHtml(double frac, const std::string& text) {
  // Clamps to 0–1, then rounds to a tenth of a percent: 0.4567 becomes 457 after rounding and 45.7
  // in the style, and 1.3 stops at 100. NaN gives 0, since fmax returns its other operand.
  double pct = std::round(std::fmin(1, std::fmax(0, frac)) * 1000) / 10;
  return "<div class=\"v2-code-bar\"><i style=\"width:" + jsString(pct) + "%\"></i></div><p>" + esc(text) + "</p>";
}

std::string codeEpiHtml(const std::string& text, const std::string& level) {
  return "<p class=\"v2-code-epi " + esc(level) + "\">" + esc(text) + "</p>";
}

std::string codeMarksHtml(const std::vector<CodeMarkView>& marks) {
  std::string h = "<ul class=\"v2-code-marks\">";
  for (const CodeMarkView& m : marks) h += "<li" + std::string(m.lit ? " class=\"on\"" : "") + ">" + esc(m.text) + "</li>";
  return h + "</ul>";
}

std::string codeTopHtml(const CodePanelView& v) {
  std::string h = "<section class=\"v2-code-panel v2-code-" + esc(v.clock) + "\" id=\"v2-code\">" + bandHtml(v);
  // While ending, the marks, cycle and epinephrine containers are not drawn, so code that rewrites
  // them by id must expect them to be absent. The elapsed element stays, as the band is already in
  // h.
  if (v.end.ending) return h + endBoxHtml(v.end) + logListHtml(v.log) + "</section>";
  if (v.clock == "seizure") {
    h += "<div id=\"" + std::string(CODE_MARKS_ID) + "\">" + codeMarksHtml(v.marks) + "</div>";
  } else {
    // Without a fraction the whole container is left out, not drawn as an empty bar.
    if (v.cycleFrac) h += "<div class=\"v2-code-cycle\" id=\"" + std::string(CODE_CYCLE_ID) + "\">" + codeCycleHtml(*v.cycleFrac, v.cycleText) + "</div>";
    h += "<div id=\"" + std::string(CODE_EPI_ID) + "\">" + codeEpiHtml(v.epiText, v.epiLevel) + "</div>";
    h += "<div class=\"v2-code-btns\">";
    // disabled blocks the press itself, while done sets only a class and aria-disabled, so the
    // button still receives a press that can be answered with a message.
    for (const CodeButtonView& b : v.buttons) {
      h += "<button type=\"button\" class=\"v2-code-btn k-" + esc(b.kind) + std::string(b.done ? " done" : "") +
           "\" data-v2-code-btn=\"" + esc(b.kind) + "\"" + (b.disabled ? " disabled" : "") + (b.done ? " aria-disabled=\"true\"" : "") +
           "><b>" + esc(b.label) + "</b>";
      if (!b.sub.empty()) h += " <span class=\"s\">" + esc(b.sub) + "</span>";
      if (b.count > 0) h += " <span class=\"c\">" + std::to_string(b.count) + "</span>";
      h += " <kbd>" + esc(b.key) + "</kbd></button>";
    }
    h += std::string("</div><p class=\"v2-code-keys\">") + CODE_KEYS + "</p>";
    if (v.unknownNote) h += std::string("<p class=\"v2-code-note\">") + CODE_UNKNOWN_NOTE + "</p>";
  }
  h += logListHtml(v.log) + footHtml(v.canUndo) + "<p class=\"v2-code-note muted\">" + CODE_NOTE + "</p>";
  return h + "</section>";
}

// The heading counts the rows, not the start line in log.head: a head with two rows shows 2.
std::string codeBottomHtml(const CodeLogView& log, const CodeEndView& end, bool canUndo) {
  std::string h = "<section class=\"v2-code-bottom\" id=\"v2-code-bottom\"><h3>기록 " + std::to_string(log.rows.size()) + "</h3>" +
                  logListHtml(log);
  if (end.ending) h += endBoxHtml(end);
  else
    h += "<div class=\"v2-code-foot\">" + btn("data-v2-code-undo", "되돌리기", !canUndo) + btn("data-v2-code-copy", "기록 복사") +
         btn("data-v2-code-end", "전원 노티 · 끝내기") + "</div>";
  return h + "</section>";
}

// rosc matters only while running; a stopped clock gets the idle dot even when rosc is true. The
// time depends on elapsed alone, so the caller leaves it empty to hide it.
std::string codeBandHtml(const std::optional<std::string>& elapsed, const std::string& patientAndCount, bool running, bool rosc) {
  std::string dot = running ? (rosc ? " rosc" : "") : " idle";
  std::string h = "<span class=\"v2-code-dot" + dot + "\" aria-hidden=\"true\"></span> ";
  if (elapsed) h += "<b>" + esc(*elapsed) + "</b> ";
  return h + "<span>" + esc(patientAndCount) + "</span> <span class=\"go\" role=\"link\">" +
         (running ? "코드로 ›" : "기록으로 ›") + "</span>";
}

}  // namespace tivra::ui
