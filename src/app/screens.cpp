// The controller's own screens: what they read from the controller (the prescription patient, the
// builder's callbacks, the gray line), the drug screen in the screen seam, and the answer on
// screen in the answer seam, whose copy, chart and caregiver texts the copy buttons take.
#include "app/app.h"

#include <cmath>

#include "app/drug_screen.h"
#include "app/rx_answer.h"
#include "app/tools/tools.h"
#include "app/screen_ctx.h"
#include "lib/calc/patient.h"
#include "lib/patient/patient.h"
#include "lib/rx/caregiver.h"
#include "lib/rx/context.h"
#include "lib/rx/emr.h"

namespace tivra {

// Draws the drug screen, passes other views on, and answers the copy buttons from what the last
// drawing left. installScreens wraps the screen and answer seams, which must already be filled
// because the earlier functions are called without a check. drawDrug gathers controller state
// through screenCtx, rxPatient and rxCtx, renders, and stores the result in the last... members
// under a key of the screen. answerOf reads those members, so a drug has something to copy only
// after it was drawn.
void App::installScreens() {
  const AppData& d = *data_;
  if (d.renal)
    if (auto file = readRenalFile(*d.renal)) renalIndex_ = std::make_unique<RenalIndex>(std::move(*file));
  integrity_ = readIntegrity(d.integrity);
  // The earlier function is copied before the seam is replaced; calling the seam itself from
  // inside the lambda would recurse without end.
  auto nextHtml = seams_.screenHtml;
  seams_.screenHtml = [this, nextHtml](const View& v) -> std::optional<std::string> {
    // An id that matches no drug falls through to the next handler instead of giving an empty
    // screen.
    if (v.kind == "drug")
      if (const Drug* drug = findDrug(*data_, v.id)) return drawDrug(*drug);
    return nextHtml(v);
  };
  // The tool screens: after the controller's own screens, before the plain titled screen.
  tools_ = std::make_unique<Tools>(*this);
  auto toolHtml = seams_.screenHtml;
  seams_.screenHtml = [this, toolHtml](const View& v) -> std::optional<std::string> {
    if (auto own = toolHtml(v)) return own;
    return tools_->screen(v);
  };
  seams_.mineStar = [this](const std::string& key) { return tools_->mineStar(key); };
  auto nextAnswer = seams_.answer;
  seams_.answer = [this, nextAnswer](const View& v) -> std::optional<CopyAnswer> {
    if (v.kind == "drug") return answerOf(v);
    return nextAnswer(v);
  };
}

RxPatient App::rxPatient() const {
  RxPatient p;
  // An age in months wins; days are converted only when months are missing.
  if (patient_.ageMonths) p.ageMonths = *patient_.ageMonths;
  else if (patient_.ageDays) p.ageMonths = *patient_.ageDays / DAYS_PER_MONTH;
  // A red weight passes on neither the entered value nor an estimate, so this test has to come
  // before both.
  if (weightRed()) {
    p.weightUnknown = true;
  } else if (patient_.weightKg) {
    p.weightKg = patient_.weightKg;
  } else if (auto e = estimateWeightKg(p.ageMonths)) {
    p.weightKg = e;
    p.weightEstimated = true;
  }
  p.sex = patient_.sex;
  // No clearance from an age guessed out of words such as an elderly address.
  if (!patient_.ageEstimated) p.scrMgDl = state_.renal.scr;
  p.egfr = state_.renal.egfr;
  p.crcl = state_.renal.crcl;
  p.dialysis = state_.renal.dialysis;
  return p;
}

RxContext App::rxCtx() const {
  RxContext ctx = rxContextOf(renalIndex_.get(), &integrity_, labels());
  // The callback holds its own copy of the pick context, taken here, and does not ask the
  // controller again at each call.
  PickCtx pc = pickCtx();
  ctx.pick = [pc](const Drug& drug, const Regimen& r, const RxPatient& p, const Product* like) {
    return pickProduct(pc, drug, std::nullopt, &r, p, like);
  };
  return ctx;
}

ScreenCtx App::screenCtx() const {
  ScreenCtx c(*data_, seams_);
  // These are borrowed pointers, so the context is meant for one drawing and must not outlive what
  // the controller holds.
  c.labels = labels().get();
  c.labelsPartial = labelsPartial_;
  c.dict = dict_.get();
  c.renal = renalIndex_.get();
  c.rx = rxPatient();
  c.entered = patientInput();
  c.hasAgeOrWeight = hasPtNow();
  c.rxc = rxCtx();
  PickCtx pc = pickCtx();
  c.pick = [pc](const Drug& drug, const Regimen* r, const RxPatient& p) { return pickProduct(pc, drug, std::nullopt, r, p, nullptr); };
  c.pickFull = [pc](const Drug& drug, std::optional<double> conc, const Regimen* r, const RxPatient& p, const Product* like) {
    return pickProduct(pc, drug, conc, r, p, like);
  };
  c.notes = &pickNotes_;
  c.safety = safety_.get();
  c.udText = [this](const Product& p) { return udText(p); };
  // An unanswered pregnancy or lactation question counts as no.
  c.pregnant = state_.pregnant.value_or(false);
  c.lactating = state_.lactating.value_or(false);
  c.gestWeeks = state_.gestWeeks;
  c.weightRed = weightRed();
  c.weightNote = weightEstimateNote();
  c.rxDays = state_.rxDays;
  c.drugReg = state_.drugReg;
  c.showAllRegs = state_.showAllRegs;
  c.showAllProducts = state_.showAllProducts;
  c.toolsOpen = toolsOpen_;
  c.askWeight = askWeight_;
  c.openSecs = openSecs_;
  c.grayLine = [this](const std::optional<GraySlot>& extra) { return grayLineHtml(extra); };
  c.links.reviewUrl = seams_.reviewUrl;
  // The date is given only for fully loaded labels; with partial ones it stays unset.
  if (labels() && !labelsPartial_) c.links.labelsDate = labels()->fetched;
  return c;
}

std::string App::drawDrug(const Drug& drug) {
  ScreenCtx c = screenCtx();
  // Sources and the share flag go in before renderDrug, which reads them from the context.
  c.srcOrder = drug.sources;
  c.shareLink = seams_.shareLink(View{"drug", drug.id}).has_value();
  ScreenOut out = renderDrug(c, drug);
  // Same form as the key answerOf builds: a view of kind "drug" with id "abc" gives "drug:abc".
  lastRxKey_ = "drug:" + drug.id;
  lastRx_ = std::move(out.rx);
  lastCopy_ = std::move(out.copyText);
  lastTextRx_ = std::move(out.textRx);
  lastAnswer_ = std::move(out.answer);
  lastMessage_ = std::move(out.message);
  heroSteps_ = std::move(out.heroSteps);
  return out.html;
}

std::optional<CopyAnswer> App::answerOf(const View& v) const {
  // The stored texts belong to the last drawn screen; another view, or a drawing without a
  // prescription, gets nothing rather than a stale copy.
  if (!lastRx_ || lastRxKey_ != v.kind + ":" + v.id) return std::nullopt;
  // The chart and caregiver texts are made when asked for, not on every drawing.
  const RxResult& r = lastTextRx_ ? *lastTextRx_ : *lastRx_;
  return CopyAnswer{lastCopy_, emrText(r), caregiverText(r, data_->drugs)};
}

std::optional<CopyAnswer> App::shownCopy() const {
  // Going through the seam lets the owner of the current screen answer, whichever kind it is.
  auto v = current();
  return v ? seams_.answer(*v) : std::nullopt;
}

}  // namespace tivra
