// The controller's remaining patient: merging each query's patient values, the resolved patient
// with its weight guard and confirmation, the ten-minute expiry and the patient bar.
#include "app/app.h"

#include <cmath>

#include "lib/calc/renal.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "lib/sheet/situations.h"
#include "lib/patient/vitals.h"
#include "ui/html.h"
#include "ui/pbar.h"

namespace tivra {

namespace P = protocol;

namespace {
constexpr const char* kTypingTimer = "typing";       // shared by every typed patient box
constexpr const char* kFlushTimer = "vitals-flush";  // the redraw after leaving a box
constexpr const char* kMeasurePbar = "pbar";        // the "measure" effect for the bar's first line
constexpr double kTypingMs = 240, kCalcTypingMs = 350, kFlushMs = 400;
constexpr const char* kExpiredText = "10분 동안 입력이 없어 환자 값(나이 · 체중 · 키)을 비웠습니다";

OptNum positiveNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string t = jsTrim(*text);
  if (t.empty()) return std::nullopt;
  double n = jsNumber(t);
  if (!std::isfinite(n) || !(n > 0)) return std::nullopt;
  return n;
}
}  // namespace

RemainingPatient App::remaining() const {
  RemainingPatient r = remainingOf(patient_);
  r.scr = state_.renal.scr;
  r.egfr = state_.renal.egfr;
  r.crcl = state_.renal.crcl;
  r.dialysis = state_.renal.dialysis;
  r.pregnant = state_.pregnant.value_or(false);
  r.gestWeeks = state_.gestWeeks;
  r.lactating = state_.lactating.value_or(false);
  return r;
}

void App::setRemaining(const RemainingPatient& r) {
  patient_ = {};
  patient_.ageMonths = r.ageMonths;
  patient_.ageDays = r.ageDays;
  patient_.neonateWord = r.neonateWord;
  patient_.ageEstimated = r.ageEstimated;
  patient_.weightKg = r.weightKg;
  patient_.heightCm = r.heightCm;
  patient_.sex = r.sex;
  patient_.pregnant = r.pregnant;
  patient_.gestWeeks = r.gestWeeks;
  patient_.lactating = r.lactating;
  patient_.scr = r.scr;
  patient_.gfr = r.egfr;
  patient_.dialysis = r.dialysis;
  bool open = state_.renal.open;
  state_.renal = {};
  state_.renal.open = open;
  state_.renal.scr = r.scr;
  state_.renal.egfr = r.egfr;
  state_.renal.crcl = r.crcl;
  state_.renal.dialysis = r.dialysis;
  state_.pregnant = r.pregnant ? std::optional<bool>(true) : std::nullopt;
  state_.gestWeeks = r.gestWeeks;
  state_.lactating = r.lactating ? std::optional<bool>(true) : std::nullopt;
}

void App::mergeQueryPatient(const Patient& p, OptNum egfr, OptNum scr, OptNum crcl, bool dialysis) {
  // The controller typed the patient's own words (a sheet's back button): nothing changes.
  std::string words = patWords();
  if (!words.empty() && jsTrim(state_.query) == words) return;
  // Kidney values as the controller reads them from the raw text.
  RemainingPatient q = remainingOf(p);
  q.scr = scr;
  q.egfr = egfr;
  q.crcl = crcl;
  q.dialysis = dialysis;
  RemainingPatient now = remaining();
  RemainingPatient merged = mergePatient(now, q);
  if (merged != now) setRemaining(merged);
}

SheetPatient App::resolvedPatient() const {
  SheetPatient p = resolvePatient(inputOf(textPatientOf(patient_)), v2_ && v2_->growth ? &*v2_->growth : nullptr);
  p.weightConfirmed = ptSession_.isConfirmed(p);
  return p;
}

bool App::weightRed() const {
  if (!patient_.weightKg) return false;
  SheetPatient p = resolvedPatient();
  return p.weightGuard == "red" && !p.weightConfirmed;
}

DosePatient App::patientInput() const {
  DosePatient d;
  if (patient_.ageMonths) d.ageMonths = *patient_.ageMonths;
  if (weightRed()) d.weightUnknown = true;
  else d.weightKg = patient_.weightKg;
  return d;
}

std::string App::weightEstimateNote() const {
  bool estimated = !patient_.weightKg && patient_.ageMonths && estimateWeightKg(*patient_.ageMonths);
  return estimated ? "나이로 추정한 체중 — 실측을 넣으세요" : "";
}

std::string App::patWords() const {
  return patientWords(textPatientOf(patient_));
}

bool App::checkPatientExpiry() {
  if (!ptClock_.due(env_.clock.nowMs(), state_.codeActive)) return false;
  ptClock_.clear();
  clearPatient();
  drawToast(kExpiredText);
  effect(P::clearTimer("toast"));  // the message stays until the next use
  ptClock_.expiredNote = true;
  return true;
}

void App::touchPatient() {
  if (checkPatientExpiry()) return;
  ptClock_.used(env_.clock.nowMs());
  if (ptClock_.expiredNote) {
    ptClock_.expiredNote = false;
    effect(P::setTimer("toast", 2600));
  }
}

void App::renderPbar() {
  SheetPatient resolved = resolvedPatient();
  RemainingPatient r = remaining();
  OptNum crcl;
  if (!r.crcl && r.scr) {
    RenalPatient rp;
    rp.ageMonths = resolved.ageMonths;
    rp.weightKg = resolved.weightKg;
    rp.weightEstimated = resolved.weightSource == "추정";
    rp.sex = r.sex;
    rp.scrMgDl = r.scr;
    crcl = renalStatus(rp).crcl;
  }
  PbarInput in = pbarInputOf(r, resolved, crcl);
  ptClock_.drawn(in, env_.clock.nowMs());
  std::string sig = in.json();
  if (sig != pbarFoldSig_) {
    pbarFold_ = false;
    pbarFoldSig_ = std::move(sig);
  }
  PbarTokens tokens = pbarTokens(in, pbarFold_);
  bool child = isChildPatient(resolved.ageMonths, patient_.weightKg);
  ui::PbarHtml bar = ui::pbarHtml(tokens, in, pbarOpen_, child);
  // Never redrawn under the user's typing: drawn at the first event after the box is left.
  pbarHeld_ = bar.visible && pbarTyping_;
  if (pbarHeld_) return;
  frame_.classes.push_back({"app", {"pbar-on", bar.visible}});
  frame_.attrs.push_back({"pbar", {"hidden", bar.visible ? std::nullopt : std::optional<std::string>("")}});
  if (!region("pbar", bar.html) || pbarFold_) return;
  // A new first line with the kidney token: the page says whether it fits.
  for (const PbarToken& t : tokens.shown)
    if (t.kind == "renal") return effect(P::measure(kMeasurePbar, "#pbar .pbar-l1"));
}

// The bar's first line overflowed: the kidney token moves behind "+n" (age and weight stay).
void App::onMeasured(const P::Event& e) {
  if (e.name != kMeasurePbar || !e.overflow || pbarFold_) return;
  pbarFold_ = true;
  renderPbar();
}

bool App::onPatientClick(const P::Event& e) {
  if (e.closest("pbarMore")) {
    pbarOpen_ = !pbarOpen_;
    render();
    return true;
  }
  if (e.closest("ptConfirm")) {
    ptSession_.confirm(resolvedPatient());
    render();
    return true;
  }
  return false;
}

void App::setAge(std::optional<int> months) {
  patient_.ageMonths = months;
  patient_.ageDays.reset();
  patient_.neonateWord = false;
  patient_.ageEstimated = false;
}

bool App::storeVital(char kind, std::optional<double> value) {
  if (kind == 'w') {
    if (patient_.weightKg == value) return false;
    patient_.weightKg = value;
  } else if (kind == 'h') {
    if (patient_.heightCm == value) return false;
    patient_.heightCm = value;
  } else {
    std::optional<int> m = value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    if (patient_.ageMonths == m && !patient_.ageDays && !patient_.neonateWord) return false;
    setAge(m);
  }
  return true;
}

std::optional<App::TypedBox> App::typedBox(const P::Node* n) {
  if (!n || n->tag != "input") return std::nullopt;
  static const std::pair<const char*, char> boxes[] = {
      {"weightInput", 'w'}, {"ageInput", 'a'}, {"heightInput", 'h'}, {"scrInput", 's'}, {"egfrInput", 'e'}};
  for (auto [attr, kind] : boxes)
    if (n->attr(attr)) {
      const std::string* unit = n->attr("ageUnit");
      return TypedBox{attr, kind, unit ? *unit : "", ""};
    }
  if (const std::string* pv = n->attr("pv"); pv && (*pv == "w" || *pv == "a")) return TypedBox{"pv", (*pv)[0], "", ""};
  return std::nullopt;
}

// Reads the box's text into the remaining patient; answers whether a value changed.
bool App::storeTyped(const TypedBox& b) {
  if (b.kind == 's' || b.kind == 'e') {
    OptNum v = positiveNumber(b.text);
    OptNum& slot = b.kind == 's' ? state_.renal.scr : state_.renal.egfr;
    (b.kind == 's' ? patient_.scr : patient_.gfr) = v;
    if (slot == v) return false;
    slot = v;
    return true;
  }
  if (b.attr == "pv") {
    auto v = panelVitalValue(b.kind, b.text);
    if (!v) return false;
    // An emptied box over an absent value still stores and redraws.
    bool emptyOverAbsent = !*v && (b.kind == 'w' ? !patient_.weightKg : !patient_.ageMonths);
    return storeVital(b.kind, *v) || emptyOverAbsent;
  }
  auto v = vitalBoxValue(b.kind, b.text, b.unit);
  return v && storeVital(b.kind, *v);
}

void App::cancelTyping() {
  if (!typing_) return;
  typing_.reset();
  effect(P::clearTimer(kTypingTimer));
}

// A redraw caused by typing in a patient box: the detail region is patched around the focused box.
void App::renderVitals() {
  liveVitals_ = true;
  render();
  liveVitals_ = false;
}

void App::cancelVitalsFlush() {
  if (!flushPending_) return;
  flushPending_ = false;
  effect(P::clearTimer(kFlushTimer));
}

bool App::onVitalInput(const P::Event& e) {
  auto b = typedBox(e.target());
  if (!b) return false;
  b->text = e.value.value_or("");
  typing_ = *b;  // one timer for every patient box: this keystroke replaces any pending one
  effect(P::setTimer(kTypingTimer, b->attr == "pv" ? kCalcTypingMs : kTypingMs));
  return true;
}

bool App::onVitalTimer(const std::string& name) {
  if (name == kTypingTimer) {
    if (!typing_) return true;
    TypedBox b = std::move(*typing_);
    typing_.reset();
    if (storeTyped(b)) renderVitals();
    return true;
  }
  if (name == kFlushTimer) {
    if (!flushPending_) return true;
    flushPending_ = false;
    renderVitals();
    return true;
  }
  return false;
}

// Enter in a screen's weight or age box or a calculator's box applies the typed value now; a
// screen's box then lets go of the focus, so further typing goes to the search box.
bool App::onVitalEnter(const P::Event& e) {
  auto b = typedBox(e.target());
  if (!b || !(b->attr == "pv" || b->attr == "weightInput" || b->attr == "ageInput")) return false;
  frame_.prevent = true;
  std::optional<TypedBox> pending;
  if (typing_ && typing_->attr == b->attr && typing_->kind == b->kind) pending = typing_;
  cancelTyping();
  bool screenBox = b->attr != "pv";
  if (pending && storeTyped(*pending)) {
    if (screenBox) render();
    else renderVitals();
  }
  if (screenBox) effect(P::blur());
  return true;
}

bool App::onPatientChange(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t) return false;
  // A left patient box: its value is read now, the redraw follows 400 ms later (the user may be
  // pressing a button in the same moment).
  if (auto b = typedBox(t)) {
    cancelTyping();
    b->text = e.value.value_or("");
    if (storeTyped(*b)) {
      flushPending_ = true;
      effect(P::setTimer(kFlushTimer, kFlushMs));
    }
    return true;
  }
  if (t->attr("dialysis")) {
    state_.renal.dialysis = e.checked;
    patient_.dialysis = e.checked;
    render();
    return true;
  }
  return false;
}

}  // namespace tivra
