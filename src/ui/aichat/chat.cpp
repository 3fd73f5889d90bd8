// The dialog's HTML.
#include "ui/aichat/chat.h"

#include <algorithm>

#include "lib/text/utf16.h"
#include "ui/aichat/question.h"
#include "ui/aichat/texts.h"
#include "ui/brand.h"
#include "ui/html.h"

namespace tivra::ui::aichat {
namespace {

// Each piece gets its own span and keeps its separator at the end: "a · b" becomes "a · " and "b".
// Empty text still gives one empty span. sep must not be empty, because the search position would
// then never advance.
std::string split(std::string_view text, std::string_view sep, std::string_view cls = "nb") {
  std::string h;
  std::string s(text);
  size_t at = 0;
  while (true) {
    size_t next = s.find(sep, at);
    std::string piece = s.substr(at, next == std::string::npos ? std::string::npos : next - at);
    h += "<span class=\"" + std::string(cls) + "\">" + esc(piece) + (next == std::string::npos ? "" : esc(sep)) + "</span>";
    if (next == std::string::npos) break;
    at = next + sep.size();
  }
  return h;
}

// Covers the shown tab's turns only; a question running elsewhere reaches the view as busyOther.
bool anyBusy(const ChatView& v) {
  if (!v.turns) return false;
  return std::any_of(v.turns->begin(), v.turns->end(), [](const ChatTurn& t) { return t.busy; });
}

std::string emptyState(const ChatView& v, const std::string& tab) {
  std::string h = "<div class=\"ai-empty\">" + kelmo("hello", 40);
  if (tab == "card")
    h += "<p>이 카드에 대해 물어보세요.</p><small>답의 숫자는 카드 원문 인용으로만 보여요.</small>";
  else {
    h += "<p>무엇이든 물어보세요 — 노티 · 번역 · 공부 · 엑셀 · 일상.</p><small>약 용량 숫자는 답하지 않아요 — 티브라 카드에서 확인하세요.</small>";
    if (!v.cardOk) h += "<small>‘이 카드로 질문’은 " + esc(kAiCardTabHint) + ".</small>";
  }
  return h + "</div>";
}

// The first state that applies decides: busy, then err, then result. A turn with none of them
// shows just its question. i is the turn's position in the list, and the link and copy buttons
// carry it so that a click can be traced back to its turn.
std::string outcome(const ChatView& v, const std::string& tab, const ChatTurn& t, size_t i) {
  if (t.busy)
    return "<div class=\"ai-wait\" role=\"status\">" + kelmo("search", 28) + "<span>" +
           esc(tab == "free" ? kAiWaitFree : kAiWait) + "</span></div>";
  if (t.err) return "<p class=\"ai-err\">" + esc(*t.err) + "</p>";
  if (!t.result) return "";
  const ai::AskResult& r = *t.result;
  // Must come before the general blocked case below, which would replace the dose text, the link
  // and the refund note with the plain no-answer line.
  if (r.kind == "blocked" && r.reason == "dose") {
    std::string h = "<div class=\"ai-a ai-held\">" + kelmo("lost", 28) + "<b>" + esc(ai::aiText("dose")) + "</b>";
    if (t.link)
      h += " <button type=\"button\" class=\"link\" data-ai-go=\"" + std::to_string(i) + "\">" + esc(t.link->label) + "</button>";
    return h + " <small class=\"ai-muted\">" + esc(ai::aiText("refunded")) + "</small></div>";
  }
  // Tests whether a quotes map is present, not whether it has entries. A card answer that opens
  // with the no-evidence phrase but brings a map, even an empty one, is drawn as a normal answer.
  bool cardNoEvidence = r.kind == "answer" && r.mode != "free" && isNoEvidence(r.answer) && !r.quotes;
  if (r.kind == "blocked" || cardNoEvidence)
    return "<div class=\"ai-a ai-held\">" + kelmo("lost", 28) + "<span>" + esc(kAiNoAnswer) + "</span></div>";
  std::string model = r.modelName.empty() ? "" : "<small class=\"ai-model\" title=\"답한 모델\">" + esc(r.modelName) + "</small>";
  // Chosen by the mode recorded in the result, not by the tab. Free answers have no line tags to
  // resolve, so they skip the quote cards and the sources line.
  if (r.mode == "free")
    return "<div class=\"ai-a\">" + freeAnswerHtml(r.answer) + "<div class=\"ai-a-foot\">" + model +
           "<button type=\"button\" class=\"btn ghost sm\" data-ai-copy=\"" + std::to_string(i) + "\">복사</button></div></div>";
  // Without a map every line tag simply vanishes from the text and answerSourcesHtml returns "".
  Quotes quotes = r.quotes.value_or(Quotes{});
  return "<div class=\"ai-a\">" + answerBlocksHtml(r.answer, quotes, v.lines, v.names) + "<small class=\"ai-foot\">" +
         esc(ai::aiText("foot") + " · 인용을 누르면 카드 그 자리로") + "</small>" +
         answerSourcesHtml(r.answer, quotes, v.lines, r.sources) + model + "</div>";
}

// attr goes into the tag unescaped, so pass literal attribute names only; label is escaped here.
std::string button(std::string_view attr, const std::string& label) {
  return "<button type=\"button\" class=\"link\" " + std::string(attr) + ">" + esc(label) + "</button>";
}

// Each gate that bars asking returns its own notice before any input is built, so the input row,
// its id and the counter are then absent from the page. Code that looks up the input has to allow
// for that.
std::string foot(const ChatView& v, const std::string& tab) {
  if (v.gate == "login") {
    if (v.expired) return "<p class=\"aic-gate\">" + esc(ai::aiText("expiredGate")) + " → " + button("data-ai-account", ai::aiText("relogin")) + "</p>";
    return "<p class=\"aic-gate\"><span class=\"nb\">" + esc(ai::aiText("gate")) + " → " + button("data-ai-signup", ai::aiText("signup")) +
           " · " + button("data-ai-account", ai::aiText("login")) + "</span></p>";
  }
  if (v.gate == "unconfirmed")
    return "<p class=\"aic-gate\">" + esc(ai::aiText("unconfirmed")) + " → " + button("data-ai-account", ai::aiText("gateLink")) + "</p>";
  if (v.gate == "banned") return "<p class=\"aic-gate\">" + esc(ai::aiText("banned")) + "</p>";
  if (tab == "card" && !v.cardOk) return "<p class=\"aic-gate\">‘이 카드로 질문’은 " + esc(kAiCardTabHint) + "</p>";
  // The same function gives the state for a fresh drawing and for updating a live input, so both
  // follow one set of rules.
  InputState in = chatInputState(v);
  std::string common = " id=\"" + chatInputId(tab) + "\" class=\"aic-in\" data-ai-in spellcheck=\"false\" autocomplete=\"off\" "
                       "autocorrect=\"off\" autocapitalize=\"off\" placeholder=\"" + esc(in.placeholder) + "\"" +
                       (in.disabled ? " disabled" : "");
  std::string h = "<div class=\"aic-row\">";
  // A card question is one line of up to 500 characters, a free one a text area of up to 2000. The
  // key hint follows chatEnterAction: on a coarse pointer plain Enter makes a new line, so the key
  // is labelled "enter" rather than "send".
  if (tab == "card")
    h += "<input type=\"text\"" + common + " maxlength=\"500\" enterkeyhint=\"send\" aria-label=\"" + esc(kCardTabName) +
         "\" value=\"" + esc(v.draft) + "\">";
  else
    h += "<textarea rows=\"1\"" + common + " maxlength=\"2000\" enterkeyhint=\"" + (v.coarse ? "enter" : "send") +
         "\" aria-label=\"" + esc(kFreeTabName) + "\">" + esc(v.draft) + "</textarea>";
  h += "<button type=\"button\" id=\"aic-send\" class=\"aic-send\" data-ai-send aria-label=\"보내기\"" +
       std::string(in.sendDisabled ? " disabled" : "") + ">↑</button></div>";
  h += "<div class=\"aic-hint\"><span>" + esc(ai::aiText("piiHint")) + "</span>";
  if (tab == "free") {
    if (!v.coarse) h += "<span class=\"aic-kbd\">" + esc(kAiKbdHint) + "</span>";
    // Counted in UTF-16 units, as the browser does for maxlength, so the counter and the limit
    // agree. The warning class starts at 1900: 1899 has none.
    size_t n = u16Length(v.draft);
    h += "<span id=\"aic-count\" class=\"aic-count" + std::string(n >= 1900 ? " near" : "") + "\" data-ai-count>" +
         std::to_string(n) + "/2000</span>";
  }
  return h + "</div>";
}

}  // namespace

// Without a card the result is "free" whatever was asked for. With one, any value other than
// "free" gives "card".
std::string shownTab(const ChatView& v) { return v.tab == "free" || !v.cardOk ? "free" : "card"; }

std::string chatInputId(const std::string& tab) { return tab == "card" ? "aic-in-card" : "aic-in-free"; }

// Derives the tab through shownTab, so the state belongs to the input really drawn, not to the tab
// asked for.
InputState chatInputState(const ChatView& v) {
  std::string tab = shownTab(v);
  InputState s;
  s.present = v.gate == "ok" && !(tab == "card" && !v.cardOk);
  // An unknown count does not count as used up, so the input stays open until a number is known.
  bool out = v.remaining && *v.remaining <= 0;
  bool busy = anyBusy(v);
  s.disabled = out || busy;
  // A question running in the other tab blocks sending but leaves the input editable, so a draft
  // can still be written. A busy turn in this tab disables both.
  s.sendDisabled = s.disabled || v.busyOther;
  bool hasTurns = v.turns && !v.turns->empty();
  // A used-up quota outranks the tab's own wording; deviceOut matters here only once nothing is
  // left.
  if (out) s.placeholder = ai::aiText(v.deviceOut ? "quotaDeviceShort" : "quotaShort");
  else if (tab == "card") s.placeholder = ai::aiText(hasTurns ? "placeholderNext" : "placeholder");
  else s.placeholder = ai::aiText("placeholderFree");
  return s;
}

// Before the gate is ok it describes the whole day's order of models, since no count applies yet.
// After that it speaks of the next question, and stays empty when none is left or first is
// unknown.
std::string aiModelLine(const ChatView& v) {
  std::string tab = shownTab(v);
  if (v.gate == "banned") return "";
  if (v.gate != "ok")
    return "그날 첫 질문은 " + aiModel("main") + " (" + std::string(kAiBudgetNote) + ") · 2~5번째는 " + laterModel(tab);
  if ((v.remaining && *v.remaining <= 0) || !v.first) return "";
  if (*v.first == "main") return "오늘 첫 질문은 " + aiModel("main") + " · 2~5번째는 " + laterModel(tab);
  return "다음 질문은 " + laterModel(tab);
}

// Joins three parts: the general note, today's count, and the model line. The count needs an ok
// gate and a known remaining number; the model line follows its own conditions and may appear
// without it.
std::string aiInfoHtml(const ChatView& v) {
  std::string h = split(aiInfo(), " · ");
  if (v.gate == "ok" && v.remaining) {
    int lim = shownLimit(v.limit, v.newAccount);
    auto piece = [](std::string_view text, bool first) {
      return std::string("<span class=\"aic-today\"><span class=\"aic-dot") + (first ? " first" : "") + "\">· </span>" +
             split(text, " — ") + "</span>";
    };
    // A device that has used up its quota gets that message instead of the count and the
    // new-account note.
    if (v.deviceOut) h += piece(ai::aiText("quotaDevice"), true);
    else {
      // Cut to the limit, so 5 left under a shown limit of 3 reads 3/3.
      h += piece("오늘 " + std::to_string(std::min(*v.remaining, lim)) + "/" + std::to_string(lim), true);
      if (v.newAccount) h += piece(kAiNewNote, false);
    }
  }
  std::string model = aiModelLine(v);
  if (!model.empty()) h += "<span class=\"aic-model\"> · " + split(model, " · ") + "</span>";
  return h;
}

std::string chatHtml(const ChatView& v) {
  std::string tab = shownTab(v);
  static const char* kBack[][3] = {{"card", "← 카드로", "카드로 돌아가기 (Esc)"},
                                   {"search", "← 검색으로", "검색 결과로 돌아가기 (Esc)"},
                                   {"home", "← 처음으로", "닫기 (Esc)"}};
  // An unknown back value keeps the card row. The rows are static, so the pointer stays valid
  // after the loop.
  const char* const* back = kBack[0];
  for (const auto& b : kBack)
    if (v.back == b[0]) back = b;
  std::string h = "<div class=\"aic-col\" role=\"dialog\" aria-modal=\"true\" aria-label=\"" + esc(kAiAsk) + "\">";
  h += "<div class=\"aic-head\"><button type=\"button\" class=\"btn ghost sm aic-back\" data-ai-close aria-label=\"" +
       esc(back[2]) + "\">" + esc(back[1]) + "</button><h2 class=\"aic-title\">" + aiMark() + esc(kAiAsk) + "</h2></div>";
  h += std::string("<div class=\"aic-tabs") + (v.cardOk ? "" : " one") + "\" role=\"tablist\" aria-label=\"질문 종류\">";
  // The shown tab alone gets tabindex 0; the other stays out of the Tab key order.
  auto tabButton = [&](const std::string& key, std::string_view name) {
    bool on = key == tab;
    return "<button type=\"button\" role=\"tab\" id=\"aic-tab-" + key + "\" class=\"aic-tab" + (on ? " on" : "") +
           "\" aria-selected=\"" + (on ? "true" : "false") + "\" tabindex=\"" + (on ? "0" : "-1") + "\" data-ai-tab=\"" + key +
           "\">" + esc(name) + "</button>";
  };
  // Leaving this button out agrees with shownTab, which gives "free" without a card, so the
  // panel's aria-labelledby still names a button that exists.
  if (v.cardOk) h += tabButton("card", kCardTabName);
  h += tabButton("free", kFreeTabName) + "</div>";
  h += "<div id=\"aic-info\" class=\"aic-info\" data-aic-info>" + aiInfoHtml(v) + "</div>";
  h += "<div id=\"aic-body\" class=\"aic-body\" data-ai-scroll role=\"tabpanel\" aria-labelledby=\"aic-tab-" + tab + "\">";
  if (tab == "card" && !v.basis.empty()) {
    std::string joined;
    for (const std::string& b : v.basis) joined += (joined.empty() ? "" : " · ") + b;
    h += "<p class=\"ai-basis\">근거: " + esc(joined) + "</p>";
  }
  bool none = !v.turns || v.turns->empty();
  // A banned view gets no invitation to ask, but turns it already has are still drawn below.
  if (none && v.gate != "banned") h += emptyState(v, tab);
  if (v.turns)
    for (size_t i = 0; i < v.turns->size(); ++i) {
      // The index in data-turn is the one outcome puts on its buttons, so positions in the list
      // must match the drawn page.
      const ChatTurn& t = (*v.turns)[i];
      h += "<div class=\"ai-turn\" data-turn=\"" + std::to_string(i) + "\"><div class=\"ai-q\">" + nl2br(esc(t.q)) + "</div>" +
           outcome(v, tab, t, i) + "</div>";
    }
  h += "</div><div id=\"aic-foot\" class=\"aic-foot\">" + foot(v, tab) + "</div></div>";
  return h;
}

}  // namespace tivra::ui::aichat
