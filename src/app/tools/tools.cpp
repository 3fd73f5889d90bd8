// The tool screens' dispatch: which screen a tool id draws, the supply screen, the no-number
// skeleton, the change list, and the events of these screens.
#include "app/tools/tools.h"

#include <algorithm>

#include "app/app.h"
#include "app/screen_ctx.h"
#include "lib/rules/rules.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "ui/doc.h"
#include "ui/html.h"
#include "ui/tools/tools.h"

namespace tivra {

namespace P = protocol;

// Routes views and events to the tool screens and draws the smaller ones itself. The constructor
// reads the paediatric files from the app's data, which must therefore be loaded before Tools is
// made. screen picks the builder for a view, while onClick, onInput, onTimer and onPrinted return
// true only for events they take, so the caller can pass the rest on. Handlers change the stored
// state first and then redraw, either the whole app or one region.
Tools::Tools(App& app) : app_(app) {
  const AppData& d = *app_.data_;
  if (d.peds) peds_ = readPedsFile(*d.peds);
  if (d.peds_abx) pabx_ = readPabxFile(*d.peds_abx);
}

Tools::~Tools() = default;

// The skeleton prefix is tested before the fixed ids because the rest of such an id is free text.
// A tool id matched by no test falls through to the kidney check.
std::optional<std::string> Tools::screen(const View& v) {
  if (v.kind == "supply") return supply(v.id);
  if (v.kind != "tool") return std::nullopt;
  if (v.id.rfind("need~", 0) == 0) return need(v.id);
  if (v.id == "pills") return pillFinder();
  if (v.id == "changes") return changes();
  if (v.id == "peds" || v.id == "pabx" || v.id == "mine") {
    std::string h = v.id == "peds" ? pedsSheet() : v.id == "pabx" ? pedsAbx() : mine();
    // Turns an empty sheet into no screen, so the caller does not get a blank page.
    if (h.empty()) return std::nullopt;  // (until the sheets are drawn)
    return h;
  }
  return renalCheck();
}

std::string Tools::srcLinks(const std::vector<std::string>& ids) const { return ui::srcLinksHtml(ids, app_.data_->sources); }

// Returns an empty string when there is no supply data or no item with this id.
std::string Tools::supply(const std::string& id) const {
  const AppData& d = *app_.data_;
  if (!d.supplies) return {};
  for (const Supply& s : d.supplies->items) {
    if (s.id != id) continue;
    std::string meta = ui::metaLine(d.supplies->review.date.value_or(""), d.supplies->sources.size(),
                                    app_.screenCtx().links, "", "");
    return ui::supplyHtml(s, *d.supplies, d.sources, meta);
  }
  return {};
}

std::string Tools::need(const std::string& id) const {
  auto ref = parseNeedId(id);
  // If the id does not parse, the name is whatever follows the five characters of \"need~\".
  std::string name = ref ? ref->name : id.substr(5);
  std::optional<std::pair<std::string, std::string>> link;
  if (ref && ref->after) {
    const std::string& a = *ref->after;
    // Splits a reference at its first colon: \"card:12\" gives kind card and id 12. Without a
    // colon both parts are empty, no branch below matches and no link is made.
    size_t c = a.find(':');
    std::string kind = c == std::string::npos ? "" : a.substr(0, c), rid = c == std::string::npos ? "" : a.substr(c + 1);
    const AppData& d = *app_.data_;
    if (kind == "card")
      for (const Card& card : d.cards)
        if (card.id == rid) link = {{a, card.number + ". " + card.title}};
    if (kind == "set")
      for (const Set& s : d.sets)
        if (s.id == rid) link = {{a, s.name}};
    if (kind == "drug")
      for (const Drug& dr : d.drugs)
        if (dr.id == rid) link = {{a, dr.name_ko}};
  }
  return ui::needHtml(name, link);
}

// Only records with a review date become rows, gathered as sets, then cards, then drugs.
std::string Tools::changes() const {
  const AppData& d = *app_.data_;
  ui::ChangeScreen s;
  for (const Set& x : d.sets)
    if (x.review.date) s.rows.push_back({*x.review.date, "세트", x.name, "set:" + x.id});
  for (const Card& x : d.cards)
    if (x.review.date) s.rows.push_back({*x.review.date, "카드", x.number + ". " + x.title, "card:" + x.id});
  for (const Drug& x : d.drugs)
    if (x.review.date) s.rows.push_back({*x.review.date, "약", x.name_ko, "drug:" + x.id});
  // The label date is given only when the labels are fully loaded, not while they are partial.
  if (app_.labels() && !app_.labelsPartial_) s.labelsDate = app_.labels()->fetched;
  s.dataDate = d._updated.value_or("");
  return ui::changesHtml(s);
}

// Copies the search text into the imprint query only if the hits include the imprint row,
// recognised by its title. Opening the finder any other way leaves the earlier query as it was.
void Tools::willOpen(const std::string& kind, const std::string& id) {
  if (kind != "tool" || id != "pills") return;
  const AppState& st = app_.state_;
  for (const Hit& h : st.hits)
    if (h.kind == "tool" && h.id == "pills" && h.title.rfind("각인으로 찾기", 0) == 0) {
      pillQ_.print = jsTrim(st.query);
      return;
    }
}

bool Tools::onClick(const P::Event& e) {
  if (const P::Node* n = e.closest("pillSet")) {
    const std::string& v = *n->attr("pillSet");
    // The attribute holds key and value around a bar, so \"color|white\" sets the colour to white.
    // A malformed or unknown one is taken but changes nothing.
    size_t bar = v.find('|');
    if (bar == std::string::npos) return true;
    std::string key = v.substr(0, bar), value = v.substr(bar + 1);
    std::optional<std::string>* slot = key == "color" ? &pillQ_.color : key == "shape" ? &pillQ_.shape : key == "line" ? &pillQ_.line : nullptr;
    if (!slot) return true;
    // Choosing the value already set clears it, so the same button switches a filter on and off.
    if (*slot == std::optional<std::string>(value)) slot->reset();
    else *slot = value;
    app_.render();
    return true;
  }
  if (const P::Node* n = e.closest("pillOpen")) {
    openPill(*n->attr("pillOpen"));
    return true;
  }
  if (const P::Node* n = e.closest("pillAdd")) {
    double i = jsNumber(*n->attr("pillAdd"));
    // pillList reads the file's rows by these positions without a check of its own, so the range
    // must be enforced here. A NaN fails the first comparison and adds nothing.
    if (pills_ && i >= 0 && i < static_cast<double>(pills_->rows.size())) {
      size_t at = static_cast<size_t>(i);
      // A pill already in the list is not added twice, and the order of adding is kept.
      if (std::find(pillList_.begin(), pillList_.end(), at) == pillList_.end()) pillList_.push_back(at);
    }
    app_.render();
    return true;
  }
  if (const P::Node* n = e.closest("pillDel")) {
    double i = jsNumber(*n->attr("pillDel"));
    // Compared as doubles, so a value that is not a number equals no position and removes nothing.
    std::erase_if(pillList_, [&](size_t at) { return static_cast<double>(at) == i; });
    app_.render();
    return true;
  }
  if (e.closest("pillClear")) {
    pillList_.clear();
    app_.render();
    return true;
  }
  if (e.closest("pillCopy")) {
    if (!pillList_.empty()) app_.copyText(pillListCopyText(), "지참약 목록을 복사했습니다", std::nullopt, App::After::None);
    return true;
  }
  if (e.closest("renalCopy")) {
    app_.copyText(renalCopyText(), "GFR 점검 결과를 복사했습니다", std::nullopt, App::After::None);
    return true;
  }
  if (e.closest("pedsCopy")) {
    if (peds_) app_.copyText(pedsCopyText(), "소아 응급 한 장을 복사했습니다", std::nullopt, App::After::None);
    return true;
  }
  if (e.closest("mineCopy")) {
    app_.copyText(mineCopyText(), "내 한 장을 복사했습니다", std::nullopt, App::After::None);
    return true;
  }
  if (e.closest("pedsPrint")) {
    printPeds();
    return true;
  }
  if (const P::Node* n = e.closest("mine")) {
    toggleMine(*n->attr("mine"));
    return true;
  }
  return false;
}

bool Tools::onInput(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t) return false;
  if (t->attr("pillPrint")) {
    pillQ_.print = e.value.value_or("");
    // The results are redrawn when this 120 ms timer reaches onTimer, not directly on the
    // keystroke.
    app_.effect(P::setTimer("pill-print", 120));
    return true;
  }
  if (t->attr("renalFilter")) {
    app_.state_.renalFilter = e.value.value_or("");
    // Only the list region is replaced, so the search box being typed in is not redrawn.
    app_.frame_.regions.push_back({"renal-list", ui::nbUnits(renalListHtml()), ""});
    return true;
  }
  return false;
}

bool Tools::onTimer(const std::string& name) {
  if (name == "pill-print") {
    redrawPillResults();
    return true;
  }
  if (name == "peds-print") {
    endPrint();
    return true;
  }
  return false;
}

bool Tools::onPrinted(const P::Event& e) {
  // Accepts only the answer to the current print; one for an earlier request must not end the
  // newer print.
  if (!printReq_ || e.req != printReq_) return false;
  endPrint();
  return true;
}

}  // namespace tivra
