// Layout and windows: the wanted window width and its announcement, the window shape and the text
// size, the three-column class, the desktop window's pin, the brand drag, the host's shown event,
// window focus and hiding by Esc. The controller decides; the page and the host carry out.
#include "app/app.h"

#include "lib/data/json.h"
#include "lib/layout/layout.h"
#include "lib/text/jsnum.h"
#include "lib/text/norm.h"
#include "lib/text/jstrim.h"
#include "ui/html.h"
#include "ui/icons.h"
#include "ui/outline.h"

namespace tivra {

namespace P = protocol;

namespace {
// Decides the window's layout, pin, dragging and focus, and hands the results on as effects or as
// class, attribute and region changes in frame_. initLayout restores the stored preferences at
// start, and toggleShape and setText change and store them again. renderWide3 shows or hides the
// third column and fills it from relatedHtml. When the window is shown or focused, the chat input
// takes the focus if the chat is open, otherwise the search box can. Host answers come back
// separately under the request name given to askHost.
constexpr const char* kOnTopReq = "onTop:";
std::string onTopTitle(bool on) { return std::string("항상 위에 고정 (") + (on ? "켜짐" : "꺼짐") + ")"; }
}  // namespace

void App::initLayout() {
  colsPref_ = parseCols(env_.storage.get(COLS_KEY));
  layoutWide_ = env_.storage.get(LAYOUT_KEY) == std::optional<std::string>("wide");
  textPref_ = parseText(env_.storage.get(TEXT_KEY));
  // The style sheet's own text size needs no setting: a root style set while the first screen is
  // drawn makes the browser style and lay out the whole page a second time.
  if (textZoom(textPref_) != 1) applyText();
  // Forced, because the page has to hear the width at start even if it equals what colsSent_
  // already holds.
  announceCols(true);
  if (flags_.desktop) syncOnTop();
}

void App::announceCols(bool force) {
  int want = wantCols(colsPref_, layoutWide_);
  if (want == colsSent_ && !force) return;
  colsSent_ = want;
  effect(P::cols(want));
  // Only a popup outside the desktop build is moved and resized here. popupSteps works from the
  // measurements the popup reported, and an empty list sends no effect.
  if (flags_.popup && !flags_.desktop) {
    const P::PopupMetrics& m = *flags_.popup;
    std::vector<std::pair<std::string, double>> steps;
    for (const PopupStep& s : popupSteps(want, {m.inner, m.outer, m.left, m.availLeft, m.availWidth}))
      steps.emplace_back(s.what, s.value);
    if (!steps.empty()) effect(P::popup(steps));
  }
}

bool App::hostResizes() const { return flags_.desktop || (flags_.popup && !flags_.desktop) || frameCanWiden_; }

void App::toggleShape() {
  bool wide = !shapeWide();
  if (flags_.frame && !flags_.desktop) {
    // The frame page widens itself and remembers; going back is a reload without the flag.
    if (wide) {
      effect(P::post("{\"tv\":\"wide\"}"));
    } else {
      // The key has to go before the reload, since initLayout reads it again and would otherwise
      // come up wide.
      env_.storage.remove(LAYOUT_KEY);
      effect(P::reload());
    }
    return;
  }
  layoutWide_ = wide;
  if (wide) env_.storage.set(LAYOUT_KEY, "wide");
  else env_.storage.remove(LAYOUT_KEY);
  // Changing the shape also overwrites the column preference, 2 for wide and 1 for narrow, so an
  // earlier column choice doesn't survive the toggle.
  colsPref_ = wide ? 2 : 1;
  env_.storage.set(COLS_KEY, wide ? "2" : "1");
  announceCols(false);
  render();
  if (wide && !hostResizes()) toast("창을 직접 넓혀 주세요 — 이 창은 폭을 바꿀 수 없습니다");
}

void App::setText(const std::string& v) {
  // Any value other than "s" or "l" is stored as "m".
  textPref_ = v == "s" || v == "l" ? v : "m";
  env_.storage.set(TEXT_KEY, textJson(textPref_));
  applyText();
}

void App::applyText() { effect(P::style(":root", "--ref-zoom", json::number(textZoom(textPref_)))); }

// ---- Three columns ------------------------------------------------------------------------------

bool App::wide3Now() const {
  // An open view is part of the condition because renderWide3 dereferences state_.view whenever
  // this returns true.
  return flags_.width >= WIDE3_MIN && !flags_.coarse && state_.view && blank(state_.query) && !modalOpen() && !cmdMode_;
}

void App::renderWide3() {
  bool on = wide3Now();
  wide3On_ = on;
  frame_.classes.push_back({"app", {"wide3", on}});
  // The outline takes the list's column unless the list was asked for; the list comes back by itself
  // at the next drawing of the side region (its cached text is the outline's now).
  if (on && !sideList_ && region("side", ui::outlineHtml(screenTitle(*state_.view), drawn_["detail"]))) tocSpy();
  // When the three-column layout is off the text is empty, which both clears the panel and hides
  // it through the attribute below.
  std::string html = on ? relatedHtml() : std::string();
  region("related", html);
  frame_.attrs.push_back({"related", {"hidden", html.empty() ? std::optional<std::string>("") : std::nullopt}});
}

std::string App::relatedHtml() const {
  if (!state_.view) return {};
  const View& v = *state_.view;
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> items;  // open, (kind word, title)
  // Entries are taken in call order until six are held, so the loops below set the priority: a
  // drug in four sets and five cards shows the four sets and two cards. The open item itself and
  // repeats of the same kind and id are skipped.
  auto add = [&](const std::string& kind, const std::string& id, const std::string& word, const std::string& title) {
    if (items.size() >= 6 || (kind == v.kind && id == v.id)) return;
    for (const auto& it : items)
      if (it.first == kind + ":" + id) return;
    items.push_back({kind + ":" + id, {word, title}});
  };
  auto cardTitle = [](const Card& c) { return c.number.empty() ? c.title : c.number + ". " + c.title; };
  // One shared alias is enough. Case is ignored, and empty aliases are passed over so that two
  // blanks don't link unrelated records.
  auto sharesAlias = [](const Texts& a, const Texts& b) {
    for (const std::string& x : a)
      for (const std::string& y : b)
        if (!x.empty() && jsLower(x) == jsLower(y)) return true;
    return false;
  };
  std::string shortcut;
  if (v.kind == "drug") {
    const Drug* drug = nullptr;
    for (const Drug& d : data_->drugs)
      if (d.id == v.id) drug = &d;
    if (!drug) return {};
    for (const Set& s : data_->sets)
      for (const SetItem& i : s.items)
        if (i.drug == v.id) add("set", s.id, "세트", s.name);
    // A card with several dose rows for this drug calls add once per row; its repeat check keeps a
    // single entry.
    for (const Card& c : data_->cards)
      for (const WeightDose& w : c.weight_doses)
        if (w.drug == std::optional<std::string>(v.id)) add("card", c.id, "카드", cardTitle(c));
    if (!drug->infusion_units.empty()) shortcut = "<button type=\"button\" data-toc=\"dose\">지속주입 계산 →</button>";
  } else if (v.kind == "set") {
    const Set* set = nullptr;
    for (const Set& s : data_->sets)
      if (s.id == v.id) set = &s;
    if (!set) return {};
    for (const SetItem& i : set->items)
      for (const Drug& d : data_->drugs)
        if (d.id == i.drug) add("drug", d.id, "약", d.name_ko);
    for (const Card& c : data_->cards)
      if (sharesAlias(c.aliases, set->aliases)) add("card", c.id, "카드", cardTitle(c));
    shortcut = "<button type=\"button\" data-related-care>보호자 안내 복사</button>";
  } else if (v.kind == "card") {
    const Card* card = nullptr;
    for (const Card& c : data_->cards)
      if (c.id == v.id) card = &c;
    if (!card) return {};
    for (const WeightDose& w : card->weight_doses)
      for (const Drug& d : data_->drugs)
        if (w.drug == std::optional<std::string>(d.id)) add("drug", d.id, "약", d.name_ko);
    for (const Set& s : data_->sets)
      if (sharesAlias(s.aliases, card->aliases)) add("set", s.id, "세트", s.name);
    if (!card->weight_doses.empty()) shortcut = "<button type=\"button\" data-toc=\"wt\">체중별 용량 →</button>";
  } else {
    return {};
  }
  // A shortcut alone is enough to show the panel, without the related heading.
  if (items.empty() && shortcut.empty()) return {};
  std::string h;
  if (!items.empty()) {
    h += "<h3 class=\"rel-h\">관련</h3>";
    for (const auto& [open, wt] : items)
      h += "<button type=\"button\" data-open=\"" + ui::esc(open) + "\"><small>" + ui::esc(wt.first) + "</small>" + ui::esc(wt.second) +
           "</button>";
  }
  if (!shortcut.empty()) h += "<h3 class=\"rel-h\">바로가기</h3>" + shortcut;
  return h;
}

// ---- The desktop window -------------------------------------------------------------------------

void App::syncOnTop() {
  // The saved preference is pushed to the host first and the host is then asked for its state, so
  // the answer reflects the window after the request.
  onTop_ = prefs_.alwaysOnTop;
  effect(P::host("setAlwaysOnTop", onTop_ ? "[true]" : "[false]", std::nullopt));
  askHost("isAlwaysOnTop", "[]", "isOnTop");
}

void App::toggleOnTop() {
  // The button is redrawn before the host answers. The request name carries the wanted state,
  // "onTop:1" or "onTop:0", so the reply can be matched to what was asked.
  bool next = !onTop_;
  renderOnTop(next);
  askHost("setAlwaysOnTop", next ? "[true]" : "[false]", std::string(kOnTopReq) + (next ? "1" : "0"));
}

void App::renderOnTop(bool on) {
  onTop_ = on;
  frame_.classes.push_back({"win-top", {"on", on}});
  frame_.attrs.push_back({"win-top", {"aria-pressed", std::string(on ? "true" : "false")}});
  frame_.attrs.push_back({"win-top", {"title", onTopTitle(on)}});
  region("win-top", ui::icon("pin", 0, on));
}

void App::onBrand(const P::Event& e) {
  if (e.name == "down") {
    brand_.down(e.x, e.y, e.button);
    // brand_ decides whether the press counts. Pointer tracking starts, and the default action is
    // prevented, only if it does.
    if (brand_.pressed()) {
      frame_.prevent = true;  // the focus stays in the search box
      effect(P::track(true));
    }
  } else if (e.name == "move") {
    // Bit 1 of buttons is the primary button. Passing it with each move lets the tracker notice a
    // release that never arrived as an event; tracking then stops on the next line.
    if (brand_.move(e.x, e.y, (e.buttons & 1) != 0)) effect(P::host("startDragging", "[]", std::nullopt));
    if (!brand_.pressed()) effect(P::track(false));
  } else {
    brand_.up();
    effect(P::track(false));
  }
}

void App::onFrameMessage(const P::Event& e) {
  // The answer feeds hostResizes, which decides whether toggleShape asks the user to widen the
  // window by hand.
  if (e.tv == "colsok") frameCanWiden_ = e.ok;
}

// ---- Shown, focus and hiding --------------------------------------------------------------------

void App::onShown(const P::Event& e) {
  shownAt_ = env_.clock.nowMs();
  if (seams_.chat.isOpen()) {
    focusChatInput(nullptr);
  } else if (e.hotkey) {
    auto clip = clipCandidate(e.clip);
    if (prefs_.clipSearch && clip) {
      // A clip shaped like a name is searched on trial first and is not put in the box when it
      // finds nothing. Other clips skip the trial.
      bool nameLike = false;
      if (nameShaped(*clip)) {
        // The trial search can overwrite state_.terms, which belongs to the query on screen, so it
        // is saved and put back.
        auto terms = state_.terms;
        nameLike = searchWithTerms(parseQuery(*clip)).empty();
        state_.terms = std::move(terms);
      }
      // A clip equal to the current query is left alone, which avoids running the same search
      // again.
      if (!nameLike && *clip != jsTrim(state_.query)) {
        putBox(*clip);
        setQuery(*clip);
        navTyped();
      }
    }
    if (!flags_.coarse) effect(P::focus("#q", true));
  } else {
    onWindowFocus(e);
  }
  // Measures this handler's own run, from its first line to here, in whole milliseconds.
  lastShowMs_ = jsRound(env_.clock.nowMs() - shownAt_);
  effect(P::global("__tivraShowMs", *lastShowMs_));
}

void App::onWindowFocus(const P::Event& e) {
  if (flags_.coarse || modalOpen()) return;
  if (seams_.chat.isOpen()) return focusChatInput(&e);
  // If the focus is already in one of these panels, it stays there instead of jumping to the
  // search box.
  for (const char* modal : {"overlay", "aichat", "hcp"})
    if (e.focusWithin(modal) || (e.focus && e.focus->id == modal)) return;
  effect(P::focus("#q", true));
}

void App::focusChatInput(const P::Event* e) {
  if (flags_.coarse) return;
  // onShown passes no event, which skips this test and moves the focus regardless. With an event,
  // a focus already inside the chat is kept.
  if (e && (e->focusWithin("aichat") || (e->focus && e->focus->id == "aichat"))) return;
  effect(P::focus("#aichat [data-ai-in]:not(:disabled)", false, true));
}

void App::hideByEsc(const P::Event& e) {
  if (!flags_.desktop) return;
  const P::Node* f = e.focus ? &*e.focus : nullptr;
  // The first Esc in a field that holds text only leaves the field; with the focus gone, the next
  // one hides the window. An empty or blank field hides it at once.
  if (f && (f->tag == "input" || f->tag == "textarea") && f->value && !blank(*f->value)) {
    effect(P::blur());
    return;
  }
  // The patient is cleared before the window hides, so the next time it is shown it doesn't start
  // with the previous patient's data.
  clearPatient();
  effect(P::host("hideWindow", "[]", std::nullopt));
}

}  // namespace tivra
