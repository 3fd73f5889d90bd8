// The controller's side of the emergency card screen and the pump calculator: what the card reads
// (patient, the query it follows, its step, burn and potassium state), the infusion panel in the
// drug screen's seam, and the inputs that rewrite only their result boxes.
#include <cmath>

#include "app/app.h"
#include "app/card/card_screen.h"
#include "app/rx_answer.h"
#include "app/screen_ctx.h"
#include "app/tools/tools.h"
#include "lib/card/tox.h"
#include "lib/rx/context.h"
#include "lib/parse/group.h"
#include "lib/search/purpose.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "ui/html.h"
#include "ui/vitals.h"

namespace tivra {

namespace P = protocol;

namespace {
const Card* findCard(const AppData& d, const std::string& id) {
  for (const Card& c : d.cards)
    if (c.id == id) return &c;
  return nullptr;
}
// Blank text and anything that is not a finite number become "no value", which lets the result
// boxes ask for input. Zero and negative numbers pass through, so callers must check ranges
// themselves.
std::optional<double> readNum(const std::optional<std::string>& v) {
  if (!v || jsTrim(*v).empty()) return std::nullopt;
  double x = jsNumber(*v);
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}
}  // namespace

// Wraps the screen handler present at this moment, so that handler must be set before this runs.
// An unknown card id falls through to it, like any view that is not a card. The lambdas hold
// `this`, so the App must outlive the seams.
void App::installCards() {
  auto nextHtml = seams_.screenHtml;
  seams_.screenHtml = [this, nextHtml](const View& v) -> std::optional<std::string> {
    if (v.kind == "card")
      if (const Card* card = findCard(*data_, v.id)) return drawCard(*card);
    return nextHtml(v);
  };
  seams_.infusion = [this](const Drug& d) { return infusionHtml(d); };
  // The personal sheet's star beside a card row, when the personal sheet exists.
  seams_.mineStar = [this](const std::string& key) { return tools_ ? tools_->mineStar(key) : std::string(); };
}

CardCtx App::cardCtx(const ScreenCtx& sc) const {
  CardCtx c(sc);
  RxPatient rx = rxPatient();
  c.pt.weightKg = rx.weightKg;
  // While weightRed() holds, the weight is not offered as a measured one, although pt.weightKg
  // still carries what rxPatient() returned.
  c.pt.measuredKg = weightRed() ? std::nullopt : patient_.weightKg;
  c.pt.ageMonths = rx.ageMonths;
  c.pt.heightCm = patient_.heightCm;
  c.pt.sex = patient_.sex;
  c.pt.weightEstimated = rx.weightEstimated;
  // Text being typed wins over the text the card was opened with. The typed query reuses its
  // stored parse; the opened text is parsed again here.
  bool typing = !blank(state_.query);
  c.query = typing ? state_.query : openedText_.value_or("");
  ParsedQuery pq = typing ? state_.parsed : parseQuery(c.query);
  c.labs = pq.labs;
  c.tokens = pq.tokens;
  if (typing)
    for (const TermMatch& t : state_.terms) c.termWords.push_back(t.word);
  // Only a query being typed can mark the patient as a child this way; the opened text alone does
  // not.
  c.queryChild = typing && patientGroup(pq) == std::optional<std::string>("child");
  const QueryRules& rules = search_->rules();
  std::string query = c.query;
  // The query is captured by value because it is a local, and the rules by reference, so the
  // context must not outlive search_.
  c.zeroFor = [&rules, query](const std::string& key) { return rules.zeroFor(query, key); };
  auto tox = state_.tox;
  auto purpose = state_.purpose;
  // The first match wins: the toxicology state, then the chosen purpose if it names this card and
  // a text to find, then the query rules. Reordering these changes which line is raised.
  c.raise = [&rules, query, tox, purpose](const Card& cd) -> std::optional<RaiseTarget> {
    if (auto t = toxRaise(cd.id, tox)) return RaiseTarget{t->field, t->contains};
    if (purpose && purpose->screen == "card:" + cd.id && purpose->contains)
      return RaiseTarget{"primary", *purpose->contains};
    if (auto h = rules.raiseFor(query, "card:" + cd.id)) return RaiseTarget{h->field, h->contains};
    return std::nullopt;
  };
  c.toxExclude = [tox](const Card& cd, Exclusion ex) { return tivra::toxExclude(cd.id, cd, std::move(ex), tox); };
  c.renal = {state_.renal.scr, state_.renal.egfr, state_.renal.crcl, state_.renal.dialysis};
  // This and the product choice are pointers into the live state, not copies. Use the context for
  // one drawing and do not store it.
  c.steps = &state_.step;
  c.burnTbsa = state_.burn.tbsa;
  c.burnElectrical = state_.burn.electrical.value_or(false);
  c.productChoice = &state_.productChoice;
  if (v2_) c.v2 = &*v2_;
  c.v2Picks = readV2Picks(env_.storage.get(V2_PROD_KEY));
  c.pedsLoaded = data_->peds.has_value();
  c.compact = compact();
  return c;
}

// Draws the card and records what later actions refer to: its key, answer, message and steps. The
// previous drug result and copy data are cleared so that they cannot be taken for this card's.
std::string App::drawCard(const Card& card) {
  ScreenCtx sc = screenCtx();
  sc.srcOrder = card.sources;
  CardOut out = renderCard(cardCtx(sc), card);
  lastRxKey_ = "card:" + card.id;
  lastRx_.reset();
  lastCopy_ = {};
  lastAnswer_ = out.answer;
  lastMessage_ = out.answerText;
  heroSteps_ = out.heroSteps;
  // The potassium check starts from the values drawn in its boxes.
  kcl_ = {KCL_DEFAULT_CONC, out.kclRate};
  // `out` is moved only after the fields above were copied from it. The HTML is then returned from
  // the stored object.
  lastCard_ = std::make_shared<CardOut>(std::move(out));
  return lastCard_->html;
}

// ---- the pump calculator ----

const Product* App::infProduct(const Drug& drug) const {
  // A stored choice counts only while the drug still lists that product; otherwise the automatic
  // pick is used.
  if (auto it = state_.productChoice.find(drug.id); it != state_.productChoice.end())
    for (const Product& p : drug.products)
      if (p.item_seq == it->second) return &p;
  return autoPick(drug, nullptr, rxPatient());
}

std::string App::infusionHtml(const Drug& drug) {
  const Product* p = infProduct(drug);
  if (!p) return {};
  auto it = inf_.find(drug.id);
  // The calculator state belongs to one product. It is built anew when missing or when the product
  // changed, and otherwise kept, so typed values survive a redraw.
  if (it == inf_.end() || it->second.seq != p->item_seq) it = inf_.insert_or_assign(drug.id, infState(*data_, drug, *p)).first;
  RxPatient rx = rxPatient();
  InfCalc k = infCalc(drug, p, it->second, rx.weightKg);
  ui::VitalRow v;
  v.measuredKg = weightRed() ? std::nullopt : patient_.weightKg;
  v.estimatedKg = v.measuredKg ? std::nullopt : rx.weightKg;
  v.estimated = rx.weightEstimated;
  return renderInfusion(drug, p, it->second, k, ui::vitalInHtml(v, false));
}

// Needs the state that infusionHtml creates; if the panel was never drawn there is nothing to
// refresh and it returns quietly.
void App::fillInfusion(const Drug& drug) {
  const Product* p = infProduct(drug);
  auto it = inf_.find(drug.id);
  if (!p || it == inf_.end()) return;
  InfCalc k = infCalc(drug, p, it->second, rxPatient().weightKg);
  InfBoxes b = infBoxes(*p, it->second, k);
  // Only the result boxes: the box being typed in keeps its caret.
  frame_.regions.push_back({"inf-mix", ui::nbUnits(b.mix), ""});
  frame_.regions.push_back({"inf-rate", ui::nbUnits(b.rate), ""});
  frame_.regions.push_back({"inf-back", ui::nbUnits(b.back), ""});
}

// Returns true when the event belongs to one of these controls, even if nothing could be updated.
// False leaves it to other handlers.
bool App::onCardInput(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t) return false;
  // A check box reports its state with its change event (its input event carries none).
  bool box = (t->attr("inf") && *t->attr("inf") == "incl") || t->attr("burnElec");
  if (box && e.type == "input") return true;
  if (const std::string* which = t->attr("inf")) {
    const P::Node* panel = e.closest("infDrug");
    if (!panel) return true;
    const Drug* d = findDrug(*data_, *panel->attr("infDrug"));
    auto it = d ? inf_.find(d->id) : inf_.end();
    if (it == inf_.end()) return true;
    // The typed value goes into the state first, because fillInfusion calculates from the state
    // and not from the event.
    updateInf(it->second, *which, e.value.value_or(""), e.checked);
    fillInfusion(*d);
    return true;
  }
  // "conc" sets the concentration and any other name sets the rate. The untouched one keeps its
  // last value, so the line is always worked out from both boxes.
  if (const std::string* which = t->attr("kcl")) {
    (*which == "conc" ? kcl_.first : kcl_.second) = readNum(e.value);
    frame_.regions.push_back({"kcl-out", ui::nbUnits(kclOut(kcl_.first, kcl_.second)), ""});
    return true;
  }
  if (t->attr("burn") || t->attr("burnElec")) {
    if (t->attr("burnElec")) {
      state_.burn.electrical = e.checked;
    } else {
      auto v = readNum(e.value);
      // Only a positive area is kept: "0", "-5" and a blank box all clear the value.
      state_.burn.tbsa = v && *v > 0 ? v : std::nullopt;
    }
    // The context is built after the state change because burnOut reads the burn values from it.
    ScreenCtx sc = screenCtx();
    frame_.regions.push_back({"burn-out", ui::nbUnits(burnOut(cardCtx(sc))), ""});
    return true;
  }
  return false;
}

bool App::onCardChange(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t) return false;
  // Number boxes already answered their input events; selects and check boxes change here.
  if (t->attr("inf") && (t->tag == "select" || *t->attr("inf") == "incl")) return onCardInput(e);
  if (t->attr("burnElec")) return onCardInput(e);
  // The remaining boxes are claimed without recalculating, since their input events have already
  // updated the results.
  return t->attr("inf") || t->attr("kcl") || t->attr("burn");
}

bool App::onCardClick(const P::Event& e) {
  if (const P::Node* n = e.closest("step")) {
    const std::string& v = *n->attr("step");
    // Splits at the last colon, so an id that itself contains a colon stays whole.
    size_t colon = v.rfind(':');
    if (colon == std::string::npos) return true;
    std::string id = v.substr(0, colon);
    const Card* card = findCard(*data_, id);
    if (!card) return true;
    double k = jsNumber(v.substr(colon + 1));
    int last = std::max(0, int(card->primary.size()) - 1);
    // The index is limited to the card's lines: "seizure:9" on a card with 4 lines stores 3. A
    // value that is not a finite number stores 0, as does a card without lines.
    state_.step[id] = std::isfinite(k) ? std::clamp(int(k), 0, last) : 0;
    renderDetail();
    return true;
  }
  if (const P::Node* n = e.closest("infCopy")) {
    const Drug* d = findDrug(*data_, *n->attr("infCopy"));
    const Product* p = d ? infProduct(*d) : nullptr;
    auto it = d ? inf_.find(d->id) : inf_.end();
    if (!p || it == inf_.end()) return true;
    // One weight is read for both the calculation and the copied text, so the two agree.
    std::optional<double> w = rxPatient().weightKg;
    InfCopy c = infCopy(*d, *p, it->second, infCalc(*d, p, it->second, w), w);
    // A refused copy shows only its message and leaves the clipboard as it was.
    if (c.refused) toast(c.toast);
    else copyText(c.text, c.toast, std::nullopt, After::None);
    return true;
  }
  return false;
}

}  // namespace tivra
