// The compact layout's history: one browser-history entry per screen (home, list, item), so the
// system back gesture and Esc walk back through the screens, and a reload restores the last list
// or item (never a list whose query describes a patient).
#include "app/app.h"

#include <algorithm>

#include "lib/data/json.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "ui/html.h"
#include "ui/icons.h"

namespace tivra {

namespace P = protocol;

namespace {
// Keeps one history entry for each screen of the compact layout and mirrors the browser's entries
// in navStack_, with nav_ as the current one. New screens are pushed and changes to the current
// one replaced, both through navRecord. A back move arrives in onPop, which works out what it
// meant and in the plain case hands the entry to navApply; navApplying_ keeps that redraw from
// recording new history. syncScreen turns the same state into the screen name, the keyboard space
// and the scroll position.
constexpr const char* kNavSaveTimer = "nav-save";
constexpr double kNavSaveMs = 600;

// List entries are equal whatever their query, so further typing can rewrite one entry; items must
// agree in kind and id.
bool sameItem(const NavEntry& a, const NavEntry& b) {
  return a.s == b.s && (a.s != "item" || (a.kind == b.kind && a.id == b.id));
}
NavEntry listEntry(const std::string& q) {
  NavEntry e;
  e.s = "list";
  e.q = q;
  return e;
}
}  // namespace

void App::navInit(const std::string& stateJson) {
  nav_ = navHome();
  navStack_ = {nav_};
  auto cur = readNavEntry(stateJson);
  if (!cur) {
    navReplace(navHome());
    return;
  }
  nav_ = *cur;
  // A reload at depth 2 gives a stack of three: two home fillers, as a page can't read its older
  // entries back, and the current entry on top.
  navStack_.assign(static_cast<size_t>(cur->d) + 1, navHome());
  navStack_.back() = *cur;
  if (cur->s == "list") {
    Patient p = patientOf(parseQuery(cur->q));
    if (p.weightKg || p.ageMonths || p.ageDays) {
      // Writing home over the entry at the same depth also takes the patient's query out of the
      // browser's history.
      NavEntry home = navHome();
      home.d = cur->d;
      navReplace(home);
      return;
    }
    navApply(*cur);
    return;
  }
  if (cur->s == "item") {
    navApply(*cur);
    return;
  }
  NavEntry home = navHome();
  home.d = cur->d;
  navReplace(home);
}

NavEntry App::navSnap() const {
  NavEntry e;
  e.d = nav_.d;
  // The bounds keep the cast to int defined; a NaN fails the comparison and gives 0.
  e.y = scrollY_ > 0 && scrollY_ < 1e7 ? static_cast<int>(jsRound(scrollY_)) : 0;
  if (!blank(state_.query)) return e.s = "list", e.q = state_.query, e;
  if (state_.view) {
    e.s = "item";
    e.kind = state_.view->kind;
    e.id = state_.view->id;
    if (nav_.s == "item" && nav_.kind == e.kind && nav_.id == e.id) e.back = nav_.back;
    return e;
  }
  return e;
}

void App::navPush(const NavEntry* from, NavEntry to) {
  if (!compact() || navApplying_) return;
  // The entry being left is first rewritten with its last state, such as its scroll position, so
  // that going back returns there. This is done only if it still names the current entry.
  if (from && sameItem(*from, nav_)) {
    NavEntry keep = *from;
    keep.d = nav_.d;
    if (keep.s == "item" && keep.back.empty()) keep.back = nav_.back;
    navReplace(keep);
  }
  navRecord("push", std::move(to), nav_.d + 1);
}

void App::navSave() {
  if (!compact() || navApplying_) return;
  NavEntry snap = navSnap();
  // A screen other than nav_ means a move that isn't recorded yet; saving now would overwrite the
  // entry of the screen before it.
  if (!sameItem(snap, nav_)) return;
  navReplace(snap);
}

void App::navSaveSoon() {
  if (compact()) effect(P::setTimer(kNavSaveTimer, kNavSaveMs));
}

void App::navReplace(NavEntry to) { navRecord("replace", std::move(to), nav_.d); }

void App::navRepush(NavEntry left) { navRecord("push", std::move(left), nav_.d + 1); }

// One history entry at depth `d`: told to the browser, made current and kept on the stack at its depth.
void App::navRecord(const char* how, NavEntry e, int d) {
  e.d = d;
  effect(P::history(how, navJson(e)));
  nav_ = e;
  // Cutting to the depth before adding drops the entries ahead, as a browser does on a push. From
  // depth 1 a push leaves three entries and a replace two.
  navStack_.resize(static_cast<size_t>(e.d));
  navStack_.push_back(std::move(e));
}

void App::navTyped() {
  if (!compact() || navApplying_) return;
  // Only the first typed text adds an entry; from then on nav_ is a list and this condition fails.
  if (!blank(state_.query) && nav_.s != "list") {
    navPush(nullptr, listEntry(state_.query));
  } else if (blank(state_.query) && nav_.s == "list") {
    if (nav_.d > 0) {
      // The flag tells onPop that this back move came from clearing the box and not from the
      // user's back gesture.
      navExpect_ = true;
      effect(P::history("back", ""));
    } else {
      navReplace(navSnap());
    }
  }
}

void App::navBack() {
  if (nav_.d > 0) {
    effect(P::history("back", ""));
    return;
  }
  if (v2view_) v2view_->resetView();
  putBox("");
  state_.view.reset();
  setQuery("");
  navReplace(navHome());
}

void App::onPop(const P::Event& e) {
  NavEntry target = readNavEntry(e.stateJson).value_or(navHome());
  bool back = target.d < nav_.d;
  NavEntry left = nav_;
  nav_ = target;
  navStack_.resize(static_cast<size_t>(target.d));
  navStack_.push_back(target);
  if (navExpect_) {
    navExpect_ = false;
    // If text was typed again before the pop arrived, the list is pushed anew on top of the
    // target.
    if (!blank(state_.query) && target.s != "list") navPush(nullptr, listEntry(state_.query));
    else navApply(target);
    return;
  }
  if (back) {
    if (modalOpen()) {
      // The back move only closed the dialog: the screen stays and its entry comes back.
      state_.picker.reset();
      state_.settings = false;
      render();
      // nav_ is already the target here, so the screen under the closed dialog is pushed one level
      // above it.
      navRepush(left);
      return;
    }
    // Landing on the screen already shown would look as if back did nothing, so one more step is
    // taken; at depth 0 there is none to take.
    if (target.d > 0 && sameScreen(target, navSnap())) {
      effect(P::history("back", ""));
      return;
    }
  }
  navApply(target);
}

void App::navApply(const NavEntry& to) {
  navApplying_ = true;
  state_.picker.reset();
  state_.settings = false;
  if (to.s == "list" && !blank(to.q)) {
    if (to.q == state_.query) {
      render();
    } else {
      // Set before the query is run, since the next phoneScroll reads and clears it.
      navScrollTo_ = to.y;
      state_.view.reset();
      putBox(to.q);
      effect(P::focus("#q", true));
      setQuery(to.q);
    }
  } else {
    // An item that the data doesn't hold falls back to the empty home screen, as does a list with
    // a blank query.
    bool item = to.s == "item" && exists(to.kind, to.id);
    if (v2view_) v2view_->resetView();
    putBox("");
    state_.view.reset();
    setQueryInner("");
    navScrollTo_ = to.y;
    if (item) open(to.kind, to.id, std::nullopt);
    else render();
  }
  navApplying_ = false;
}

bool App::exists(const std::string& kind, const std::string& id) const {
  if (kind == "tool") {
    if (id.rfind("need~", 0) == 0 || id == "pills" || id == "mine") return true;
    if (id == "renal") return data_->renal.has_value();
    if (id == "peds") return data_->peds.has_value();
    if (id == "pabx") return data_->peds_abx.has_value();
    return false;
  }
  if (kind == "dict") return dict_ && dict_->get(id);
  if (kind == "card")
    for (const Card& c : data_->cards)
      if (c.id == id) return true;
  if (kind == "set")
    for (const Set& s : data_->sets)
      if (s.id == id) return true;
  if (kind == "drug")
    for (const Drug& d : data_->drugs)
      if (d.id == id) return true;
  if (kind == "supply" && data_->supplies)
    for (const Supply& s : data_->supplies->items)
      if (s.id == id) return true;
  return false;
}

std::string App::backLabel(const NavEntry& from) const {
  if (from.s == "list") return "목록";
  if (from.s == "home") return "처음";
  if (from.kind == "tool") {
    if (from.id == "pills") return "알약 찾기";
    if (from.id == "changes") return "바뀐 것";
    if (from.id == "peds") return "소아 응급 한 장";
    if (from.id == "pabx") return "소아 경구 항생제 한 장";
    if (from.id == "mine") return "내 한 장";
    if (from.id == "renal") return "GFR로 점검";
  }
  std::string name = screenTitle(View{from.kind, from.id});
  return name.empty() ? "이전" : name;
}

std::string App::backIconHtml() const {
  if (!compact() || !state_.view || !blank(state_.query)) return {};
  // nav_.back is used only when nav_ is this very item; otherwise it would name the way into
  // another screen.
  bool here = nav_.s == "item" && nav_.kind == state_.view->kind && nav_.id == state_.view->id && !nav_.back.empty();
  std::string label = "뒤로: " + (here ? nav_.back : std::string("처음"));
  return "<button type=\"button\" class=\"m-back-btn inline\" data-nav-back title=\"" + ui::esc(label) + "\" aria-label=\"" +
         ui::esc(label) + "\">" + ui::icon("back") + "</button>";
}

void App::syncScreen() {
  std::string screen = (v2view_ && v2view_->homeBusy() && !state_.view && !cmdMode_ && homeShown_) ? "home"
                       : (!blank(state_.query) || cmdMode_)                                        ? "list"
                       : state_.view                                                               ? "item"
                                                                                                   : "home";
  frame_.attrs.push_back({"app", {"data-screen", screen}});
  frame_.classes.push_back({"app", {"ph", compact()}});
  frame_.classes.push_back({"app", {"touch", compact() && flags_.coarse && !flags_.desktop}});
  frame_.attrs.push_back({"q-clear", {"hidden", box_.empty() ? std::optional<std::string>("") : std::nullopt}});
  phoneScroll(screen);
  kbSync();
  a2hsSync();
  navSaveSoon();
}

// The on-screen keyboard of a touch phone: up above 80 pixels; its height in --sb keeps the bottom
// search bar above it.
void App::kbSync() {
  bool touch = compact() && flags_.coarse && !flags_.desktop;
  double h = std::max(0.0, jsRound(flags_.keyboard));
  bool up = touch && h > 80;
  frame_.classes.push_back({"app", {"kb", up}});
  // Outside touch the value is empty; on touch a height of 80 gives "0px" and one of 300 gives
  // "300px".
  std::string sb = !touch ? "" : up ? json::number(h) + "px" : "0px";
  if (sb == sbSent_) return;
  sbSent_ = sb;
  effect(P::style(":root", "--sb", sb));
}

// A new screen starts at the top, or where its history entry left it when the way back led to it.
void App::phoneScroll(const std::string& screen) {
  std::string key = screen;
  if (screen == "item" && state_.view) key += ":" + state_.view->kind + ":" + state_.view->id;
  else if (screen == "list" && !blank(state_.query)) key += ":" + std::to_string(state_.selected);
  // Taken and cleared before the early return, so a saved position can't leak into a later,
  // unrelated screen.
  std::optional<int> to = navScrollTo_;
  navScrollTo_.reset();
  if (key == lastScreen_) return;
  lastScreen_ = key;
  if (compact()) effect(P::scrollTo(to.value_or(0)));
}

}  // namespace tivra
