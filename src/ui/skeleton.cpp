// The page skeleton's HTML.
#include "ui/skeleton.h"

#include "ui/icons.h"

namespace tivra::ui {

// Assembles the page skeleton as one string, appended strictly in document order: update bar,
// header, patient bar, body columns, footer, then the overlay, chat and toast containers. An
// element may therefore be opened in one statement and closed many statements later, so moving or
// removing an append can unbalance the markup. The four flags choose the header buttons, the pin's
// first state and the key hints; everything else is fixed. No caller text enters the string, which
// is why nothing here is escaped.
std::string skeletonHtml(const SkeletonOptions& o) {
  std::string h;
  h += "<div id=\"update-bar\" class=\"update-bar\" role=\"status\" hidden>새 판이 있습니다 · "
       "<button type=\"button\" class=\"link\" data-reload-app>새로 고침</button></div>";
  h += "<header class=\"top\" data-drag-region>";
  h += "<div class=\"brand\" data-home title=\"티브라 — 처음 화면\"><span class=\"wordmark\" aria-label=\"티브라\">"
       "티브라<span aria-hidden=\"true\">.</span></span><small class=\"brand-t\">체중 하나로, 우리 앰플 몇 mL.</small></div>";
  h += "<label class=\"search\">";
  h += icon("search");
  h += "<input id=\"q\" type=\"text\" autocomplete=\"off\" spellcheck=\"false\" autocapitalize=\"off\" "
       "autocorrect=\"off\" enterkeyhint=\"search\" placeholder=\"약 이름이나 체중을 쳐 보세요\">"
       "<span id=\"pills\" class=\"pills\"></span>"
       "<button type=\"button\" id=\"q-clear\" class=\"s-clear\" data-clear title=\"지우기\" aria-label=\"검색어 지우기\" hidden>" +
       icon("x", 16) + "</button>";
  h += std::string("<kbd class=\"kbd\">") + (o.desktop ? "Ctrl Space" : "Esc") + "</kbd>";
  h += "</label>";
  // This div stays open across the optional buttons and the whole desktop block, and is closed
  // just before the header. Only the inner button span ends before the window controls begin.
  h += "<div class=\"top-actions\" data-drag-region><span class=\"top-btns\">";
  // The desktop flag overrides the mini flag: with both set, no small-window button is drawn.
  if (o.mini && !o.desktop)
    h += "<button type=\"button\" class=\"icon-btn mini-btn\" data-mini title=\"작은 창으로 열기 — 메신저 크기 창에 검색창 하나\" "
         "aria-label=\"작은 창으로 열기\">" + icon("mini") + "</button>";
  if (o.ai)
    h += "<button type=\"button\" class=\"icon-btn ai-hd\" data-ai-header title=\"Claude에게 질문\" aria-label=\"Claude에게 질문\">" +
         icon("ask") + "</button>";
  h += "<button type=\"button\" class=\"icon-btn\" data-settings title=\"설정\" aria-label=\"설정\">" + icon("gear") + "</button>";
  h += "</span>";
  if (o.desktop) {
    // The pin's state appears in the tooltip, the class, aria-pressed and the icon, and these must
    // agree. With onTop false the title ends in "(꺼짐)", aria-pressed is "false" and the " on"
    // class is left out.
    std::string top = std::string("항상 위에 고정 (") + (o.onTop ? "켜짐" : "꺼짐") + ")";
    h += "<span class=\"win-sep\" aria-hidden=\"true\"></span><div class=\"win-ctl\" role=\"group\" aria-label=\"창 조절\" "
         "data-drag-region>";
    h += std::string("<button type=\"button\" id=\"win-top\" class=\"win-btn") + (o.onTop ? " on" : "") +
         "\" data-win=\"top\" aria-pressed=\"" + (o.onTop ? "true" : "false") + "\" aria-label=\"항상 위에 고정\" title=\"" + top +
         "\">" + icon("pin", 0, o.onTop) + "</button>";
    h += "<button type=\"button\" class=\"win-btn\" data-win=\"min\" aria-label=\"최소화\" title=\"최소화\">" + icon("minus") +
         "</button>";
    // This last button also closes the window-control group opened inside the same branch, so the
    // markup balances with or without the desktop controls.
    h += "<button type=\"button\" class=\"win-btn\" data-win=\"close\" aria-label=\"닫기 — Ctrl+Space로 다시 열기\" "
         "title=\"닫기 — Ctrl+Space로 다시 열기\">" + icon("x") + "</button></div>";
  }
  h += "</div>";
  h += "</header>";
  h += "<div id=\"pbar\" class=\"pbar\" hidden></div>";
  h += "<div class=\"body\"><aside id=\"side\" class=\"side\"></aside><main id=\"detail\" class=\"detail\"></main>"
       "<aside id=\"related\" class=\"related\" aria-label=\"관련\" hidden></aside></div>";
  h += "<footer class=\"status\"><span class=\"st-note\">의료인을 위한 참고 도구입니다. 진료 판단과 책임은 진료하는 의료진에게 "
       "있습니다.</span> <span id=\"status-data\"></span> <span class=\"keys\"><kbd>↑</kbd><kbd>↓</kbd> 이동 <kbd>Enter</kbd> 열기 "
       "<kbd>Esc</kbd> ";
  // The hint for Esc follows the host, matching the search box, where the desktop shows "Ctrl
  // Space" and the browser shows "Esc".
  h += o.desktop ? "숨기기" : "지우기";
  h += "</span></footer>";
  h += "<div id=\"overlay\"></div>";
  h += "<div id=\"aichat\" hidden></div>";
  h += "<div id=\"toast\" class=\"toast\" role=\"status\"></div>";
  return h;
}

}  // namespace tivra::ui
