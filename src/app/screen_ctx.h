// What a classic screen reads from the controller while it is drawn, and what it hands back: the
// controller decides (patient, selections, open folds), the screen draws.
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/seams.h"
#include "lib/calc/dose.h"
#include "lib/calc/renal_file.h"
#include "lib/data/appdata.h"
#include "lib/dict/dict.h"
#include "lib/label/label.h"
#include "lib/rx/rx.h"
#include "lib/search/grayline.h"
#include "ui/answer.h"
#include "ui/doc.h"

namespace tivra {

struct PickNotes;
struct SafetyFacts;

struct ScreenCtx {
  ScreenCtx(const AppData& d, const Seams& s) : data(d), seams(s) {}
  const AppData& data;
  const Seams& seams;
  const Labels* labels = nullptr;
  bool labelsPartial = false;
  const Dict* dict = nullptr;
  const RenalIndex* renal = nullptr;

  RxPatient rx;          // the prescription patient
  DosePatient entered;   // the entered patient of the dose lines (no estimate)
  bool hasAgeOrWeight = false;
  RxContext rxc;         // the builder's callbacks
  // The product a screen shows for a drug, a regimen (none: the drug's default) and a patient.
  std::function<const Product*(const Drug&, const Regimen*, const RxPatient&)> pick;
  // The same with the concentration a card assumes and the product of an earlier line of a set.
  std::function<const Product*(const Drug&, std::optional<double> preferConc, const Regimen*, const RxPatient&,
                               const Product* like)>
      pickFull;
  const PickNotes* notes = nullptr;     // why this drawing shows another product than the chosen one
  const SafetyFacts* safety = nullptr;  // DUR, recalls, lactation, domestic supply
  // The product's licensed dosage text (none without a label).
  std::function<std::optional<std::string>(const Product&)> udText;
  bool pregnant = false, lactating = false;
  std::optional<int> gestWeeks;
  bool weightRed = false;
  std::string weightNote;  // "나이로 추정한 체중 — 실측을 넣으세요" while the weight is the age estimate

  // Per-screen state.
  std::optional<double> rxDays;
  std::optional<std::string> drugReg;
  bool showAllRegs = false, showAllProducts = false, toolsOpen = false, askWeight = false;
  std::set<std::string> openSecs;
  bool shareLink = false;  // the screen has a share link ("링크")
  std::vector<std::string> srcOrder;  // the screen's sources in display order (superscript numbers)

  // The one gray line, with the screen's own candidate.
  std::function<std::string(const std::optional<GraySlot>& extra)> grayLine;
  ui::EvidenceLinks links;
};

// What drawing a screen leaves behind for the controller.
struct ScreenOut {
  std::string html;
  std::optional<RxResult> rx;        // the prescription whose answer is on screen (the copy buttons read it)
  // The screen's own copy text of that prescription, and the result its chart and caregiver texts
  // are made from when they are copied.
  std::string copyText;
  std::optional<RxResult> textRx;
  std::vector<CalcStep> heroSteps;   // shown once at the top of "더 보기"
  std::optional<ui::Answer> answer;  // the answer block's fields
  std::string message;               // the text of the message shown instead of an answer block
};

}  // namespace tivra
