// The delegated dispatchers: clicks by their nearest action attribute, committed fields, typed
// fields and opened or closed folds.
#include "app/app.h"

#include <cmath>

#include "app/tools/tools.h"
#include "lib/data/json.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "ui/outline.h"

namespace tivra {

namespace P = protocol;

namespace {
struct OpenAddress {
  std::string kind, id;
  std::optional<std::string> seq;
};

// "kind:id", optionally followed by ":" and a product code.
std::optional<OpenAddress> readAddress(const std::string& text) {
  size_t c = text.find(':');
  if (c == std::string::npos || c == 0) return std::nullopt;
  OpenAddress a{text.substr(0, c), text.substr(c + 1), std::nullopt};
  size_t last = a.id.rfind(':');
  if (last != std::string::npos) {
    std::string seq = a.id.substr(last + 1);
    bool digits = !seq.empty();
    for (char ch : seq) digits = digits && ch >= '0' && ch <= '9';
    if (digits) {
      a.seq = seq;
      a.id.resize(last);
    }
  }
  if (a.id.empty()) return std::nullopt;
  return a;
}
}  // namespace

void App::onClick(const P::Event& e) {
  if (onHcpClick(e)) return;
  if (onChatClick(e)) return;
  if (onAccountClick(e)) return;
  if (onFeedbackClick(e)) return;
  if (onOpsClick(e)) return;
  if (onA2hsClick(e)) return;
  if (onSettingsClick(e)) return;
  if (onPatientClick(e)) return;
  if (onProductClick(e)) return;
  if (onSetClick(e)) return;
  if (e.closest("newPatient")) {
    clearPatient();
    return;
  }
  if (v2view_ && v2view_->onClick(e)) return;
  if (tools_ && tools_->onClick(e)) return;
  if (onCardClick(e)) return;
  if (const P::Node* n = e.closest("close")) {
    bool self = &e.path.front() == n || n->hasClass("icon-btn");
    bool outside = true;
    for (const P::Node& p : e.path) outside = outside && !p.hasClass("modal");
    if (self || outside) {
      state_.picker.reset();
      state_.settings = false;
      settingsPage_.clear();
      render();
      return;
    }
  }
  if (e.closest("clear")) {
    clearAll();
    return;
  }
  if (e.closest("moreTools")) {
    toolsOpen_ = !toolsOpen_;
    renderDetail();
    return;
  }
  if (e.closest("askWeight") || e.closest("askAge")) {
    bool weight = e.closest("askWeight") != nullptr;
    (weight ? askWeight_ : askAge_) = true;
    renderDetail();
    std::string sel = weight ? "#detail input[data-weight-input]" : "#detail input[data-age-input]";
    effect(P::scroll(sel, "center"));
    effect(P::focus(sel, false));
    return;
  }
  if (const P::Node* n = e.closest("open")) {
    auto a = readAddress(*n->attr("open"));
    if (!a) return;
    if (const std::string* hit = n->attr("hit")) {
      double i = jsNumber(*hit);
      int idx = i >= 0 && i < static_cast<double>(state_.hits.size()) ? static_cast<int>(i) : -1;
      if (compact()) {
        remember(state_.query);
        open(a->kind, a->id, a->seq);
        return;
      }
      if (idx < 0) return;
      state_.selected = idx;
      aiEntrySel_ = false;
      weakHint_.clear();
      if (const auto& seq = state_.hits[idx].productSeq) state_.productChoice[state_.hits[idx].id] = *seq;
      render();
      return;
    }
    open(a->kind, a->id, a->seq);
    return;
  }
  if (const P::Node* n = e.closest("sex")) {
    const std::string& sex = *n->attr("sex");
    if (sex == "F" || sex == "M") patient_.sex = patient_.sex == std::optional<std::string>(sex) ? std::nullopt : std::optional(sex);
    render();
    return;
  }
  if (e.closest("renalClear")) {
    state_.renal.scr.reset();
    state_.renal.egfr.reset();
    state_.renal.crcl.reset();
    state_.renal.dialysis = false;
    render();
    return;
  }
  if (const P::Node* n = e.closest("renalExample")) {
    double gfr = jsNumber(*n->attr("renalExample"));
    if (std::isfinite(gfr)) state_.renal.egfr = gfr;
    state_.renal.open = true;
    render();
    return;
  }
  if (const P::Node* n = e.closest("hotkey")) {
    const std::string& id = *n->attr("hotkey");
    askHost("setHotkey", "[" + json::quote(id) + "]", "setHotkey:" + id);
    return;
  }
  if (const P::Node* n = e.closest("step")) {
    const std::string& v = *n->attr("step");
    size_t c = v.rfind(':');
    double step = c == std::string::npos ? NAN : jsNumber(v.substr(c + 1));
    if (std::isfinite(step) && step >= 0) state_.step[v.substr(0, c)] = static_cast<int>(step);
    render();
    return;
  }
  if (const P::Node* n = e.closest("pat")) {
    const std::string& side = *n->attr("pat");
    if (!state_.pat.erase(side)) state_.pat.insert(side);
    render();
    return;
  }
  if (const P::Node* n = e.closest("weight")) {
    double kg = jsNumber(*n->attr("weight"));
    if (kg > 0 && std::isfinite(kg)) patient_.weightKg = kg;
    render();
    return;
  }
  if (const P::Node* n = e.closest("age")) {
    double months = jsNumber(*n->attr("age"));
    if (months >= 0 && std::isfinite(months)) patient_.ageMonths = static_cast<int>(months);
    render();
    return;
  }
  if (const P::Node* n = e.closest("v2Goto")) {
    std::string q = *n->attr("v2Goto");
    putBox(q);
    setQuery(q);
    return;
  }
  if (const P::Node* n = e.closest("example")) {
    std::string q = *n->attr("example");
    putBox(q);
    setQuery(q);
    if (compact() && !state_.hits.empty()) {
      remember(q);
      Hit first = state_.hits.front();
      open(first.kind, first.id, first.productSeq);
    } else if (!compact()) {
      effect(P::focus("#q", false));
    }
    return;
  }
  if (const P::Node* n = e.closest("win")) {
    const std::string& w = *n->attr("win");
    if (w == "min") effect(P::host("minimizeWindow", "[]", std::nullopt));
    if (w == "close") {
      clearPatient();
      effect(P::host("hideWindow", "[]", std::nullopt));
    }
    if (w == "top") toggleOnTop();
    return;
  }
  if (e.closest("navBack")) {
    navBack();
    return;
  }
  if (const P::Node* n = e.closest("cmd")) {
    double i = jsNumber(*n->attr("cmd"));
    auto items = cmdVisible();
    if (i >= 0 && i < static_cast<double>(items.size())) runCmd(items[static_cast<size_t>(i)]);
    return;
  }
  if (const P::Node* n = e.closest("shape")) {
    if ((*n->attr("shape") == "wide") != shapeWide()) toggleShape();
    return;
  }
  if (e.closest("mini")) {
    effect(P::openMini());
    return;
  }
  if (e.closest("copyEmr")) {
    copyAnswer("emr");
    return;
  }
  if (e.closest("copyRx")) {
    copyAnswer("rx");
    return;
  }
  if (e.closest("relatedCare")) {
    copyAnswer("care");
    return;
  }
  if (e.closest("copyCare")) {
    copyAnswer("care");
    return;
  }
  if (const P::Node* n = e.closest("days")) {
    double days = jsNumber(*n->attr("days"));
    if (std::isfinite(days)) state_.rxDays = state_.rxDays == std::optional<double>(days) ? std::nullopt : std::optional(days);
    render();
    return;
  }
  if (e.closest("settings")) {
    settingsPage_.clear();
    state_.settings = true;
    render();
    return;
  }
  if (e.closest("home")) {
    if (brand_.takeDragged()) return;  // the click that ends a drag of the window
    putBox("");
    state_.view.reset();
    setQuery("");
    effect(P::focus("#q", false));
    return;
  }
  if (e.closest("showAll")) {
    state_.showAllProducts = !state_.showAllProducts;
    render();
    return;
  }
  if (e.closest("showRegs")) {
    state_.showAllRegs = true;
    render();
    return;
  }
  if (const P::Node* n = e.closest("toc")) {
    gotoSection(*n->attr("toc"));
    return;
  }
  if (const P::Node* n = e.closest("outline")) {
    gotoSection(*n->attr("outline"));
    return;
  }
  if (const P::Node* n = e.closest("outlineI")) {
    double i = jsNumber(*n->attr("outlineI"));
    if (i >= 0 && i < 1000 && std::floor(i) == i) effect(P::scroll(ui::OUTLINE_PANELS, "start", true, static_cast<int>(i)));
    return;
  }
  if (e.closest("sideList")) {
    sideList_ = true;
    render();
    return;
  }
  if (const P::Node* n = e.closest("srcRef")) {
    frame_.prevent = true;
    gotoSource(*n->attr("srcRef"));
    return;
  }
  if (const P::Node* n = e.closest("reg")) {
    // A link, chip or product choice inside the row keeps its own action.
    for (const P::Node& p : e.path) {
      if (&p == n) break;
      if (p.tag == "a" || p.hasClass("chip") || p.attr("pick") || p.attr("choose")) return;
    }
    const std::string& id = *n->attr("reg");
    if (state_.drugReg == std::optional<std::string>(id) || id.empty()) state_.drugReg.reset();
    else state_.drugReg = id;
    render();
    return;
  }
  if (const P::Node* n = e.closest("themeSet")) {
    const std::string& t = *n->attr("themeSet");
    prefs_.theme = t == "light" || t == "dark" ? t : "system";
    savePrefs(env_.storage, prefs_);
    frame_.attrs.push_back({":root", {"data-theme", prefs_.theme == "system" ? std::nullopt : std::optional(prefs_.theme)}});
    render();
    return;
  }
}

void App::onChange(const P::Event& e) {
  if (onAccountField(e)) return;
  const P::Node* t = e.target();
  if (!t) return;
  if (onPatientChange(e)) return;
  if (onSettingsChange(e)) return;
  if (onCardChange(e)) return;
  if (t->attr("clipsearch")) {
    prefs_.clipSearch = e.checked;
    savePrefs(env_.storage, prefs_);
    effect(P::host("setClipboardSearch", e.checked ? "[true]" : "[false]", std::nullopt));
    toast(e.checked ? "단축키를 누를 때 클립보드 글자로 검색합니다 (그 순간 한 번만 읽음)" : "클립보드로 검색하지 않습니다");
    renderOverlay();
    return;
  }
  if (t->attr("lactating") || t->attr("pregnant")) {
    bool preg = t->attr("pregnant") != nullptr;
    (preg ? patient_.pregnant : patient_.lactating) = e.checked;
    (preg ? state_.pregnant : state_.lactating) = e.checked ? std::optional<bool>(true) : std::nullopt;
    render();
    return;
  }
  if (t->attr("dialysis")) {
    state_.renal.dialysis = e.checked;
    render();
    return;
  }
}

void App::onInput(const P::Event& e) {
  if (onChatInput(e)) return;
  if (onAccountField(e) || onFeedbackInput(e)) return;
  if (v2view_ && v2view_->onInput(e)) return;  // the sheet home's patient fields
  if (onVitalInput(e)) return;  // patient boxes apply after a pause in typing
  if (tools_ && tools_->onInput(e)) return;
  if (onPickerInput(e)) return;
  if (onCardInput(e)) return;    // calculator boxes rewrite their result boxes only
  const P::Node* t = e.target();
  if (!t || t->id != "q") return;
  std::string v = e.value.value_or("");
  if (onCmdInput(v)) return;
  box_ = v;
  searchTyping_ = true;
  setQuery(v);
  navTyped();
  searchTyping_ = false;
}

void App::onToggle(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t) return;
  if (t->attr("dictFold")) {
    // Drawing the fold open fires a toggle too; only a change from the drawn state is the user's.
    if (e.open == dictFoldDrawnOpen_) return;
    dictOpen_ = dictFoldDrawnOpen_ = e.open;
    drawn_.erase("side");  // the page no longer shows the last drawing
    return;
  }
  // A fold of the open screen keeps its state across redraws.
  bool inDetail = false;
  for (const P::Node& n : e.path) inDetail = inDetail || n.id == "detail";
  const std::string* key = t->attr("key");
  std::string k = key ? *key : t->id;
  if (!inDetail) return;
  if (e.open) fitTables();  // a table shown by the fold is fitted now
  if (k.empty()) return;
  if (e.open) openSecs_.insert(k);
  else openSecs_.erase(k);
  if (e.open && k == "sec-lbl") renderDetail();  // the label text is drawn once its fold is open
}

}  // namespace tivra
