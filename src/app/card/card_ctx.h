// What the emergency card screen reads from the controller while it is drawn (the patient, the
// query the answer follows, the screen's own state) and what drawing leaves behind.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/screen_ctx.h"
#include "lib/card/card.h"
#include "lib/sheet/card_map.h"
#include "lib/sheet/sheet_data.h"

namespace tivra {

struct CardPt {
  std::optional<double> weightKg;    // typed, else estimated from the age; none while red
  std::optional<double> measuredKg;  // typed only
  std::optional<double> ageMonths, heightCm;
  std::optional<std::string> sex;
  bool weightEstimated = false;
};

struct CardCtx {
  explicit CardCtx(const ScreenCtx& s) : sc(s) {}
  const ScreenCtx& sc;
  CardPt pt;
  // The query the answer follows (the typed one, else the one the screen was opened with).
  std::string query;
  std::vector<LabValue> labs;
  std::vector<std::string> termWords, tokens;
  bool queryChild = false;  // a query being typed whose patient group is "child"
  // The safety table's zero rule and raise rule for a query and a screen key.
  std::function<Exclusion(const std::string& screenKey)> zeroFor;
  std::function<std::optional<RaiseTarget>(const Card&)> raise;
  std::function<Exclusion(const Card&, Exclusion)> toxExclude;
  struct Renal {
    std::optional<double> scr, egfr, crcl;
    bool dialysis = false;
  } renal;
  const std::map<std::string, int>* steps = nullptr;
  std::optional<double> burnTbsa;
  bool burnElectrical = false;
  const std::map<std::string, std::string>* productChoice = nullptr;
  // Situation-sheet data for the rows the card-row mapping knows (none: classic rows only).
  const V2Data* v2 = nullptr;
  V2Picks v2Picks;
  bool pedsLoaded = false;
  bool compact = false;  // the compact window: the weight table in blocks
};

// One computed cell of the weight table, for tests and the probe.
struct CardCell {
  double kg = 0;
  std::string text;
};
struct CardRowOut {
  std::string label;
  std::vector<CardCell> cells;
};
struct CardOut {
  std::string html;
  std::optional<ui::Answer> answer;
  std::string answerText;  // the text of a text answer
  std::vector<CalcStep> heroSteps;
  std::vector<double> columns;
  std::vector<CardRowOut> rows;
  std::string panel;  // the calculator panel's text
  std::optional<double> kclRate;  // the potassium check's starting rate
  int skip = 0;
};

}  // namespace tivra
