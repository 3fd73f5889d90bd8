// The detail region: the open screen (or the preview of the selected row while typing), and the
// classic home when there is no screen.
#include "app/app.h"

#include "app/appfmt.h"
#include "lib/text/jstrim.h"
#include "ui/html.h"
#include "ui/icons.h"
#include "ui/pbar.h"

namespace tivra {

namespace P = protocol;
using ui::esc;

namespace {

std::string rowBtn(const std::string& open, const std::string& main, const std::string& right = "") {
  return "<button type=\"button\" class=\"row\" data-open=\"" + esc(open) + "\"><span class=\"row-m\">" + main +
         "</span><span class=\"row-r\">" + right + ui::icon("chevron") + "</span></button>";
}
}  // namespace

std::string App::screenTitle(const View& v) const {
  if (v.kind == "card")
    for (const Card& c : data_->cards)
      if (c.id == v.id) return c.title;
  if (v.kind == "set")
    for (const Set& s : data_->sets)
      if (s.id == v.id) return s.name;
  if (v.kind == "drug")
    for (const Drug& d : data_->drugs)
      if (d.id == v.id) return d.name_ko;
  if (v.kind == "supply" && data_->supplies)
    for (const Supply& s : data_->supplies->items)
      if (s.id == v.id) return s.name;
  if (v.kind == "dict" && dict_)
    if (const DictEntry* e = dict_->get(v.id)) return std::string(e->ko.empty() ? e->en : e->ko);
  for (const Hit& h : state_.hits)
    if (h.kind == v.kind && h.id == v.id) return h.title;
  if (state_.view && *state_.view == v && !openTitle_.empty()) return openTitle_;
  return {};
}

void App::renderDetail() {
  // The answer on screen is the one this drawing makes (none for a screen without one).
  lastRx_.reset();
  lastAnswer_.reset();
  lastMessage_.clear();
  lastCopy_.clear();
  lastTextRx_.reset();
  lastRxKey_.clear();
  heroSteps_.clear();
  docToc_ = false;
  detailDrawn_ = false;
  bool wide = v2Wide();
  frame_.classes.push_back({"detail", {"v2w", wide}});
  frame_.classes.push_back({"detail", {"detail", !wide}});
  if (wide) {
    // The situation sheet in the middle column; the home stays while its fields are typed in.
    if (v2view_->homeBusy() && homeShown_) return;
    std::string key = "v2:" + jsTrim(state_.query);
    if (key != lastViewKey_) {
      lastViewKey_ = key;
      effect(P::scroll("#detail", "top"));
    }
    homeShown_ = false;
    v2view_->handleQuery(state_.query);
    return;
  }
  auto cur = current();
  std::string key = cur ? cur->kind + ":" + cur->id : !blank(state_.query) ? "none" : "home";
  if (key != lastViewKey_) {
    lastViewKey_ = key;
    effect(P::scroll("#detail", "top"));
  }
  if (!cur) {
    if (!blank(state_.query)) {
      homeShown_ = false;
      if (v2view_) v2view_->offScreen();
      // Typing on, the screen usually comes back with the next key (a syllable being composed
      // matches nothing for a moment): it is kept hidden rather than dropped.
      region("detail", "", "park");
    } else if (!(v2view_ && v2view_->homeBusy() && homeShown_)) {
      homeShown_ = true;
      region("detail", homeHtml());
    }
    return;
  }
  homeShown_ = false;
  if (v2view_) v2view_->offScreen();
  std::string html;
  if (auto own = seams_.screenHtml(*cur)) {
    html = *own;
  } else {
    std::string title = screenTitle(*cur);
    std::string num;
    if (cur->kind == "card")
      for (const Card& c : data_->cards)
        if (c.id == cur->id && !c.number.empty()) num = "<span class=\"d-num\">" + esc(c.number) + "</span>";
    // A plain titled screen until the screen of this kind exists.
    html = "<article class=\"doc stub\" data-kind=\"" + esc(cur->kind) + "\"><div class=\"d-head\"><div class=\"d-title\"><h1>" +
           num + "<span class=\"d-h\">" + esc(title) + "</span></h1></div><div class=\"d-sub\"><span class=\"d-cat\">" +
           esc(appfmt::kindLabel(cur->kind)) + "</span></div></div></article>";
  }
  // The compact layout's back button at the front of the title (or above a screen without one).
  if (std::string back = backIconHtml(); !back.empty()) {
    size_t h1 = html.find("<h1>");
    if (h1 != std::string::npos) html.insert(h1 + 4, back);
    else html = "<nav class=\"m-back\">" + back + "</nav>" + html;
  }
  if (weightRed()) html = ui::legacyRedBarHtml(resolvedPatient()) + html;
  docToc_ = html.find("<nav class=\"toc\"") != std::string::npos;
  region("detail", cur->kind == "supply" ? html : ui::nbUnits(html), liveVitals_ ? "patch" : "");
  // Tables and the index are fitted again only for new content or another layout: what is on the
  // page keeps what its last fitting did.
  if (!refitDetail()) return;
  fitTables();
  wireToc();
}

std::string App::homeHtml() {
  if (v2view_) return v2view_->homeHtml();
  std::string h = "<div class=\"home\">";
  if (!prefs_.recent.empty()) {
    h += "<section class=\"rows\"><h2 class=\"sec-t\">최근 검색</h2>";
    for (size_t i = 0; i < prefs_.recent.size() && i < 3; ++i)
      h += "<button type=\"button\" class=\"row\" data-example=\"" + esc(prefs_.recent[i]) + "\"><span class=\"row-m\">" +
           esc(prefs_.recent[i]) + "</span><span class=\"row-r\">" + ui::icon("chevron") + "</span></button>";
    h += "</section>";
  }
  std::string cards, ward;
  for (const Card& c : data_->cards) {
    std::string main = (c.number.empty() ? "" : "<span class=\"d-num\">" + esc(c.number) + "</span> ") + esc(c.title);
    (isWardCard(c) ? ward : cards) += rowBtn("card:" + c.id, main);
  }
  h += "<section class=\"rows\"><h2 class=\"sec-t\">응급 카드</h2>" + cards + "</section>";
  if (!ward.empty()) h += "<section class=\"rows\"><h2 class=\"sec-t\">병동 당직 콜</h2>" + ward + "</section>";
  h += "<section class=\"rows\"><h2 class=\"sec-t\">도구</h2>";
  if (data_->peds) h += rowBtn("tool:peds", "소아 응급 한 장");
  if (data_->peds_abx) h += rowBtn("tool:pabx", "소아 경구 항생제 한 장");
  if (!prefs_.mine.empty()) h += rowBtn("tool:mine", "내 한 장", std::to_string(prefs_.mine.size()));
  h += rowBtn("tool:pills", "알약 찾기 — 지참약 확인");
  if (data_->renal) h += rowBtn("tool:renal", "GFR로 만성약 점검");
  h += "</section>";
  h += "<p class=\"muted foot\">의료인을 위한 참고 도구입니다. 진료 판단과 책임은 진료하는 의료진에게 있습니다. 세트 · 약 · 상품명은 검색으로.</p>";
  h += "</div>";
  return h;
}

}  // namespace tivra
