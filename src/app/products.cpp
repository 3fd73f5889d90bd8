// The controller's product choice: the product seams of the screens, the picker dialog in the overlay,
// choosing a product, and fitting the brand rows to one line.
#include "app/app.h"

#include <cmath>

#include "app/product_views.h"
#include "app/rx_answer.h"
#include "app/screen_ctx.h"
#include "lib/pick/lastpick.h"
#include "lib/text/jsnum.h"

namespace tivra {

namespace P = protocol;

// The context points straight at this App's choice, preference and note members, and udText
// captures this, so it must not outlive the App. A change to those members shows through it at
// once, while openSeq is assigned by value when the context is built.
PickCtx App::pickCtx() const {
  PickCtx c;
  c.choice = &state_.productChoice;
  c.lastPick = &prefs_.lastPick;
  c.pickedFor = &pickedFor_;
  c.openSeq = openSeq_;
  c.udText = [this](const Product& p) { return udText(p); };
  c.notes = &pickNotes_;
  return c;
}

// No value means no labels, no item_seq or no label entry. An entry whose blocks are all tables or
// blank gives an empty string instead.
std::optional<std::string> App::udText(const Product& p) const {
  const auto& labels = this->labels();
  if (!labels || p.item_seq.empty()) return std::nullopt;
  const LabelProduct* lp = labels->bySeqId(p.item_seq);
  if (!lp) return std::nullopt;
  std::string out;
  for (const Block& b : labels->blocks(lp->ud))
    if (b.t != "table" && !b.text.empty()) out += (out.empty() ? "" : " ") + b.text;
  return out;
}

// Each seam calls screenCtx() when it runs rather than now, so one installation serves later
// redraws with the state of that moment.
void App::installProducts() {
  seams_.products.chip = [this](const Drug& drug, const Product& p) {
    ScreenCtx c = screenCtx();
    ChipOptions o;
    o.product = &p;
    o.big = true;
    return productChip(c, drug, o);
  };
  seams_.products.brandRow = [this](const Drug& drug, const Product& p) { return brandRow(screenCtx(), drug, p); };
  seams_.products.prodMl = [this](const Drug& drug, const RxLine& l) { return prodMlHtml(screenCtx(), drug, l); };
  seams_.products.sameRow = [this](const Drug& drug, const RxLine& l) { return rxSameHtml(screenCtx(), drug, l); };
  // The argument is ignored, since overlayHtml() takes the drug from state_.picker.
  seams_.pickerHtml = [this](const std::string&) { return overlayHtml(); };
}

void App::chooseProduct(const std::string& id, const std::string& seq) {
  state_.productChoice[id] = seq;
  // Stamped with the current openSeq_, which pickCtx() hands out beside this map.
  pickedFor_[id] = openSeq_;
  if (state_.view && state_.view->kind == "dict") return;  // no choice is remembered for dictionary entries
  const Drug* drug = findDrug(*data_, id);
  // Storage is written only when rememberPick returns a new value.
  if (auto next = rememberPick(prefs_.lastPick, drug, seq)) {
    prefs_.lastPick = std::move(*next);
    savePrefs(env_.storage, prefs_);
  }
}

// True means the click is used up, even when its value is malformed or names an unknown drug. A
// choose attribute anywhere on the path wins over a picker one.
bool App::onProductClick(const P::Event& e) {
  if (const P::Node* n = e.closest("choose")) {
    const std::string& v = *n->attr("choose");
    size_t bar = v.find('|');
    // Both halves must be non-empty: "a|7" passes, while "a", "|7" and "a|" change nothing.
    if (bar == std::string::npos || bar == 0 || bar + 1 >= v.size()) return true;
    chooseProduct(v.substr(0, bar), v.substr(bar + 1));
    state_.picker.reset();
    state_.pickerConc.reset();
    pickerFilter_.clear();
    render();
    return true;
  }
  if (const P::Node* n = e.closest("picker")) {
    const std::string& v = *n->attr("picker");
    size_t bar = v.find('|');
    // Without a bar, find gives npos and substr keeps the whole text as the id. "a|5" gives id "a"
    // and concentration 5.
    std::string id = v.substr(0, bar);
    if (!findDrug(*data_, id)) return true;
    state_.picker = id;
    state_.pickerConc.reset();
    if (bar != std::string::npos && bar + 1 < v.size()) {
      double conc = jsNumber(v.substr(bar + 1));
      if (std::isfinite(conc)) state_.pickerConc = conc;
    }
    pickerFilter_.clear();
    render();
    // Asked for after render(), because the field belongs to the overlay just drawn.
    if (!flags_.coarse) effect(P::focus("#overlay input[data-picker-filter]", false));
    return true;
  }
  return false;
}

// Redraws the list region alone, not the whole dialog. The target itself must carry the attribute,
// as ancestors are not searched.
bool App::onPickerInput(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t || !t->attr("pickerFilter") || !state_.picker) return false;
  pickerFilter_ = e.value.value_or("");
  const Drug* drug = findDrug(*data_, *state_.picker);
  if (drug) region("pick-list", pickerList(screenCtx(), *drug, state_.pickerConc, pickerFilter_));
  return true;
}

// Drawing also tidies state: a closed picker drops its filter text, and an unknown drug id closes
// the picker.
std::string App::overlayHtml() {
  if (!state_.picker) {
    pickerFilter_.clear();
    return {};
  }
  const Drug* drug = findDrug(*data_, *state_.picker);
  if (!drug) {
    state_.picker.reset();
    return {};
  }
  return pickerDialog(screenCtx(), *drug, state_.pickerConc, pickerFilter_, flags_.coarse);
}

void App::fitBrands() { effect(P::fitBrands("#detail .brand-row2")); }

}  // namespace tivra
