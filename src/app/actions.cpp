// The delegated dispatchers: clicks by their nearest action attribute, committed fields, typed
// fields and opened or closed folds.
#include "app/app.h"

#include "lib/jsnum.h"
#include "lib/jstrim.h"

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
  if (e.closest("newPatient")) {
    clearPatient();
    return;
  }
  if (e.closest("clear")) {
    clearAll();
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
    if (w == "top") {
      prefs_.alwaysOnTop = !prefs_.alwaysOnTop;
      savePrefs(env_.storage, prefs_);
      effect(P::host("setAlwaysOnTop", prefs_.alwaysOnTop ? "[true]" : "[false]", std::nullopt));
    }
    return;
  }
  if (e.closest("copyRx")) {
    copyCurrent();
    return;
  }
  if (e.closest("home")) {
    putBox("");
    state_.view.reset();
    setQuery("");
    effect(P::focus("#q", false));
    return;
  }
}

void App::onChange(const P::Event&) {}

void App::onInput(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t || t->id != "q") return;
  std::string v = e.value.value_or("");
  box_ = v;
  setQuery(v);
}

void App::onToggle(const P::Event& e) {
  const P::Node* t = e.target();
  if (t && t->attr("dictFold")) dictOpen_ = e.open;
}

}  // namespace tivra
