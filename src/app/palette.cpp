// The command list (Ctrl+K): a mode of the search box that offers the buttons and sections of the
// open screen and the shortcut rows by name; and the single-key shortcuts of the document.
#include "app/app.h"

#include "lib/text/jstrim.h"
#include "lib/text/utf16.h"
#include "ui/html.h"

namespace tivra {

namespace P = protocol;
using ui::esc;

namespace {
// Lets the search box double as a command list and handles the document's shortcut keys. cmdBase
// offers commands according to the app's state and to what the drawn detail HTML contains, so
// buttons and sections are found by searching that text. cmdVisible filters and groups them, and
// its order is the index that the drawing, the arrow keys and Enter share. While cmdMode_ is set
// the box holds command text and cmdPrev_ the search it replaced; runCmd leaves the mode before
// acting, except for the shortcut toggle.
constexpr const char* kPlaceholder = "약 이름이나 체중을 쳐 보세요";

// The few entities the escaper writes, read back.
std::string unescape(std::string s) {
  static const std::pair<const char*, const char*> kEnt[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  // The ampersand entity is read last, so the text "&amp;lt;" ends as "&lt;" and not as "<". Each
  // search goes on behind the character just written for the same reason.
  for (const auto& [from, to] : kEnt)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, std::string(from).size(), to);
  return s;
}
std::string between(const std::string& s, size_t from, const std::string& open, const std::string& close, size_t limit) {
  // The limit bounds where the opening text may start, not where the closing one is found; if
  // either is missing the result is empty.
  size_t a = s.find(open, from);
  if (a == std::string::npos || a > limit) return {};
  a += open.size();
  size_t b = s.find(close, a);
  return b == std::string::npos ? std::string() : s.substr(a, b - a);
}
bool isKey(const P::Event& e, char latin, std::string_view hangul, std::string_view code) {
  // Any one match is enough: with Korean input on, the D key can report "ㅇ" as its key but still
  // "KeyD" as its code.
  std::string lo(1, latin), up(1, static_cast<char>(latin - 'a' + 'A'));
  return e.key == lo || e.key == up || e.key == hangul || e.code == code;
}
}  // namespace

bool App::detailHas(std::string_view attr) const {
  auto it = drawn_.find("detail");
  return it != drawn_.end() && it->second.find(attr) != std::string::npos;
}

std::vector<App::DocSection> App::docSections() const {
  std::vector<DocSection> out;
  auto it = drawn_.find("detail");
  if (it == drawn_.end() || !state_.view) return out;
  const std::string& h = it->second;
  const std::string key = "data-sec=\"";
  for (size_t at = h.find(key); at != std::string::npos; at = h.find(key, at + 1)) {
    size_t open = h.rfind('<', at);
    size_t numEnd = h.find('"', at + key.size());
    if (open == std::string::npos || numEnd == std::string::npos) continue;
    int n = std::atoi(h.substr(at + key.size(), numEnd - at - key.size()).c_str());
    // With the tag's start and the attribute's position as bounds, the id must stand before
    // data-sec in the same tag.
    std::string id = between(h, open, "id=\"sec-", "\"", at);
    // The title must start within 400 characters; otherwise it stays empty, and cmdBase shows a
    // general word in its place.
    std::string title = unescape(between(h, at, "<summary><span>", "</span>", at + 400));
    // atoi gives 0 for text that is no number, so such a section is dropped, as is one without an
    // id.
    if (n > 0 && !id.empty()) out.push_back({n, id, title});
  }
  return out;
}

// ---- The command list -------------------------------------------------------------------------

std::vector<CmdItem> App::cmdBase() const {
  std::vector<CmdItem> out;
  if (v2view_ && !v2view_->current().empty()) {
    out.push_back({"글로 내기", "prep-all", "준비 한 줄 전체", "복사"});
    out.push_back({"글로 내기", "print", "A4 인쇄", "reviewed 줄만"});
  }
  if (state_.view) {
    if (detailHas("class=\"v4more\"")) out.push_back({"자세히", "more", "더 보기 펼치기", ""});
    if (detailHas("id=\"sec-src\"")) out.push_back({"자세히", "sec:src", "근거 · 출처", ""});
    if (detailHas("id=\"sec-lbl\"")) out.push_back({"자세히", "sec:lbl", "허가 원문", ""});
    struct Btn {
      const char* attr;
      const char* id;
      const char* label;
      const char* hint;
    } buttons[] = {{"data-copy-rx", "btn:copy-rx", "처방 복사", "Enter"}, {"data-copy-emr", "btn:copy-emr", "EMR 처방명", ""},
                   {"data-days=", "days", "일수", "D"},                    {"data-copy-care", "btn:copy-care", "보호자 안내", ""},
                   {"data-copy-link", "btn:copy-link", "링크 복사", ""},   {"data-fb", "btn:fb", "틀림 · 빠짐 알리기", ""},
                   {"data-ai-open", "ask", "이 카드로 질문", ""}};
    // A button is offered only if its attribute is in the drawn detail, because the "btn:"
    // commands work by pressing that drawn element.
    for (const Btn& b : buttons)
      if (detailHas(b.attr)) out.push_back({"이 카드", b.id, b.label, b.hint});
    for (const DocSection& s : docSections()) {
      std::string t = s.title.empty() ? "섹션" : u16Slice(s.title, 0, 24);
      out.push_back({"이 카드", "sec:" + s.id, t, "Alt " + std::to_string(s.n)});
    }
  }
  if (!server_.url.empty()) out.push_back({"도구", "claude", "Claude에게 질문", "자유 질문 · 노티 · 설명문 · 번역"});
  out.push_back({"설정 · 가져오기", "keys", "단축키", ""});
  out.push_back({"설정 · 가져오기", "settings:text", "글자 크기", "설정"});
  if (flags_.desktop) out.push_back({"설정 · 가져오기", "settings:hotkey", "전역 단축키 바꾸기", "설정"});
  out.push_back({"설정 · 가져오기", "settings", "설정 열기", ""});
  return out;
}

std::vector<CmdItem> App::cmdVisible() const {
  std::vector<CmdItem> pool = cmdBase();
  std::vector<CmdItem> keys = shortcutItems({flags_.desktop, flags_.coarse, hotkey_});
  std::vector<CmdItem> shown;
  if (!blank(box_)) {
    // Typed text also searches the shortcut rows, even while cmdKeys_ keeps them off the
    // unfiltered list.
    pool.insert(pool.end(), keys.begin(), keys.end());
    shown = filterCmds(pool, box_);
  } else {
    shown = pool;
    if (cmdKeys_) shown.insert(shown.end(), keys.begin(), keys.end());
  }
  std::vector<CmdItem> ordered;
  // Grouping can move items, so the flat list is rebuilt from the groups; cmdHtml writes a heading
  // at each change of group and would repeat headings if a group were split.
  for (auto& [group, items] : groupCmds(shown)) ordered.insert(ordered.end(), items.begin(), items.end());
  return ordered;
}

std::string App::cmdHtml() const {
  std::vector<CmdItem> items = cmdVisible();
  // A selection beyond the end of a list that has become shorter falls back to the first row;
  // onCmdKey uses the same rule.
  int sel = cmdSel_ >= 0 && cmdSel_ < static_cast<int>(items.size()) ? cmdSel_ : 0;
  std::string h = "<div class=\"side-h\">명령 <span class=\"side-keys\"><kbd>↑</kbd><kbd>↓</kbd> 이동 <kbd>Enter</kbd> 실행 "
                  "<kbd>Esc</kbd> 닫기</span></div><nav class=\"nav cmd-list\" aria-label=\"명령\">";
  std::string group;
  for (size_t i = 0; i < items.size(); ++i) {
    const CmdItem& it = items[i];
    if (it.group != group) {
      group = it.group;
      h += "<div class=\"side-h\">" + esc(group) + "</div>";
    }
    bool keyRow = it.id.rfind("key:", 0) == 0;
    h += std::string("<button type=\"button\" class=\"nav-item") + (static_cast<int>(i) == sel ? " sel" : "") +
         "\" data-cmd=\"" + std::to_string(i) + "\"><span class=\"nav-t\">" + esc(it.label) + "</span>";
    if (!keyRow && !it.hint.empty()) h += "<small>" + esc(it.hint) + "</small>";
    h += "</button>";
  }
  return h + "</nav>";
}

void App::enterCmd() {
  cmdMode_ = true;
  cmdSel_ = 0;
  cmdKeys_ = false;
  cmdPrev_ = box_;
  putBox("");
  frame_.attrs.push_back({"q", {"placeholder", std::string("명령 찾기")}});
  effect(P::focus("#q", false));
  render();
}

void App::exitCmd(bool restore) {
  cmdMode_ = false;
  cmdKeys_ = false;
  if (restore) putBox(cmdPrev_);
  frame_.attrs.push_back({"q", {"placeholder", std::string(kPlaceholder)}});
  render();
  if (!flags_.coarse) effect(P::focus("#q", false, true));
}

bool App::onCmdInput(const std::string& text) {
  if (!cmdMode_) return false;
  // cmdVisible filters by box_, so the text must be stored before the check below.
  box_ = text;
  if (blank(text) || !cmdVisible().empty()) {
    cmdSel_ = 0;
    renderSide();
    return true;
  }
  // No command matches: the text is an ordinary search.
  cmdMode_ = false;
  cmdKeys_ = false;
  frame_.attrs.push_back({"q", {"placeholder", std::string(kPlaceholder)}});
  // False leaves the text unhandled here; box_ already holds it, and cmdPrev_ is not put back over
  // it.
  return false;
}

bool App::onCmdKey(const P::Event& e) {
  if (!cmdMode_) return false;
  int n = static_cast<int>(cmdVisible().size());
  if ((e.key == "ArrowDown" || e.key == "ArrowUp") && n) {
    frame_.prevent = true;
    int sel = cmdSel_ >= 0 && cmdSel_ < n ? cmdSel_ : 0;
    // Adding n before the second remainder keeps the result from going negative: with 5 rows, up
    // from row 0 gives (-1 + 5) % 5 = 4.
    cmdSel_ = ((sel + (e.key == "ArrowDown" ? 1 : -1)) % n + n) % n;
    renderSide();
    return true;
  }
  // An Enter that only confirms composed Korean text must not run a command; browsers report key
  // code 229 while an input method handles the key.
  if (e.key == "Enter" && !e.composing && e.keyCode != 229) {
    frame_.prevent = true;
    auto items = cmdVisible();
    if (!items.empty()) runCmd(items[cmdSel_ >= 0 && cmdSel_ < n ? cmdSel_ : 0]);
    return true;
  }
  return false;
}

void App::runCmd(const CmdItem& it) {
  if (it.readOnly) return;
  // This command stays in the mode, because it shows or hides rows of the list itself.
  if (it.id == "keys") {
    cmdKeys_ = !cmdKeys_;
    renderSide();
    return;
  }
  // Leaving first restores the search and may ask for focus in the box; a focus that focusDays
  // asks for then comes later in order.
  exitCmd(true);
  const std::string& id = it.id;
  if (id == "prep-all") {
    std::string text = v2view_ ? v2view_->allPrepText() : std::string();
    if (text.empty()) toast("복사할 줄이 없습니다 — 체중 · 제품을 확인하세요");
    else copyText(text, "준비 한 줄 전체를 복사했습니다", std::nullopt, After::None);
  } else if (id == "print") {
    if (v2view_) v2view_->printSheet();
  } else if (id == "more") {
    for (const DocSection& s : docSections()) openSecs_.insert("sec-" + s.id);
    render();
  } else if (id.rfind("sec:", 0) == 0) {
    gotoSection(id.substr(4));
  } else if (id == "ask") {
    if (state_.view) seams_.chat.open(&*state_.view);
  } else if (id == "claude") {
    seams_.chat.open(nullptr);
  } else if (id.rfind("settings", 0) == 0) {
    state_.picker.reset();
    settingsPage_.clear();
    state_.settings = true;
    render();
  } else if (id == "days") {
    focusDays();
  } else if (id.rfind("btn:", 0) == 0) {
    effect(P::press("#detail [data-" + id.substr(4) + "]"));
  }
}

// ---- Single keys ------------------------------------------------------------------------------

void App::focusDays() {
  // A day button already chosen gets the focus before the first one; a dose field and then a
  // weight field are the fallbacks when no day buttons are drawn.
  if (detailHas(" on\" data-days=")) effect(P::focus("#detail .days .on[data-days]", false));
  else if (detailHas("data-days=")) effect(P::focus("#detail [data-days]", false));
  else if (detailHas("data-inf=\"dose\"")) effect(P::focus("#detail input[data-inf=\"dose\"]", true));
  else if (detailHas("data-weight-input")) effect(P::focus("#detail input[data-weight-input]", true));
}

bool App::onShortcut(const P::Event& e, bool typing) {
  bool cmd = e.ctrl || e.meta;
  // The two chords with Ctrl or Meta are tested before the typing check, so they work inside input
  // fields as well.
  if (cmd && e.shift && !e.alt && (isKey(e, 'w', "ㅈ", "KeyW") || e.keyCode == 87)) {
    frame_.prevent = true;
    if (!flags_.coarse) toggleShape();
    return true;
  }
  if (cmd && !e.alt && !e.shift && (isKey(e, 'k', "ㅏ", "KeyK") || e.keyCode == 75)) {
    if (modalOpen()) return false;
    frame_.prevent = true;
    if (cmdMode_) exitCmd(true);
    else enterCmd();
    return true;
  }
  if (typing || modalOpen()) return false;
  if (e.alt && !cmd) {
    // The physical key is read, as Alt can change the character: "Digit3" gives 3, and so does key
    // code 51. "Digit0" gives 0 and is refused below.
    int digit = e.code.size() == 6 && e.code.rfind("Digit", 0) == 0 ? e.code[5] - '0'
                : e.keyCode >= 49 && e.keyCode <= 57                 ? e.keyCode - 48
                                                                     : 0;
    if (digit < 1 || digit > 9) return false;
    for (const DocSection& s : docSections())
      if (s.n == digit) {
        frame_.prevent = true;
        gotoSection(s.id);
        return true;
      }
    return false;
  }
  if (cmd || e.alt || e.shift || !state_.view) return false;
  if (isKey(e, 'd', "ㅇ", "KeyD")) {
    // These are the targets focusDays looks for; without one of them the key keeps its normal
    // effect.
    bool any = detailHas("data-days=") || detailHas("data-inf=\"dose\"") || detailHas("data-weight-input");
    if (!any) return false;
    frame_.prevent = true;
    focusDays();
    return true;
  }
  if (isKey(e, 'c', "ㅊ", "KeyC") && detailHas("data-copy-rx")) {
    frame_.prevent = true;
    copyCurrent();
    return true;
  }
  return false;
}

}  // namespace tivra
