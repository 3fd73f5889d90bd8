// Prescription records: the patient and callbacks the builder receives, one computed line, and the
// whole result of a set or drug screen with the texts that leave the application.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/dose.h"
#include "lib/calc/renal.h"
#include "lib/label/table.h"
#include "lib/data/records.h"
#include "lib/rx/patient.h"

namespace tivra {

struct IntegrityPatterns;

// A label table: rows of cell texts, the header first.
using LabelTable = std::vector<std::vector<std::string>>;

// A fixed range whose upper end exceeds this many times the lower is shown as a start plus its maximum.
inline constexpr double WIDE_RANGE_RATIO = 2;
// Injectable tramadol for older patients: the label's daily limit from this age.
inline constexpr double TRAMADOL_ELDER_MONTHS = 900;
// Sex words: girl and boy below this age, woman and man from it.
inline constexpr double SEX_WORD_ADULT_MONTHS = 228;

struct RxContext {
  // The product for a line; `like` is the product already used for the same drug in the set.
  std::function<const Product*(const Drug&, const Regimen&, const RxPatient&, const Product* like)> pick;
  // Present only when the kidney rules are loaded.
  std::function<std::optional<RenalResult>(const Drug&, const Regimen&, const Product*, const RxPatient&)> renal;
  std::function<std::vector<std::string>(const Drug&)> renalRefs;
  // The high-alert table; none checks nothing.
  const IntegrityPatterns* integrity = nullptr;
  std::function<std::vector<LabelTable>(const Drug&, const Product*)> tables;
  // Index of the row that fits the patient; 0 or less when none.
  std::function<int(const LabelTable&, const TablePatient&)> matchRow;
  // Drugs to put first in each choice group of a set (not given by the application).
  std::function<bool(const std::string& drugId)> ours;
};

struct RxFirst {
  std::string amount;
  std::optional<std::string> mg;
};
struct RxNoLiquid {
  std::string name, amount;
};
// The per-kilogram dose of an injectable, for per-product millilitre rows.
struct RxInjDose {
  Pair mg{0, 0};
  bool capped = false;
  Pair perKg{0, 0};
  std::optional<double> max;
  std::string regimen;
};
struct RxEpi {
  std::string kind;  // "arrest" or "im"
  double mg = 0;
};

// One computed line; a blocked line carries `blocked` (and its renal result) and nothing to copy.
struct RxLine {
  std::optional<std::string> blocked;
  std::string drugId, drug, product;
  std::optional<std::string> strength;
  std::string route;       // the drug's route text ("PO/IV/IM")
  std::string givenRoute;  // the one code the chosen product is given by ("PO"), read by every text
  std::string amount;
  std::optional<std::string> amountBare, mg, range;
  std::string freq;
  std::optional<std::string> days, timing;
  bool optional = false;
  std::optional<std::string> context;
  std::string basis;  // "label", "guideline", "calc", "label-table"
  std::optional<std::string> note, intl, prep;
  std::optional<RenalResult> renal;
  std::optional<std::string> renalUnapplied, renalUsual;
  std::optional<RxFirst> first;
  std::optional<std::string> then;
  std::optional<RxNoLiquid> noLiquid;
  std::optional<RxInjDose> dose;
  std::optional<RxEpi> epi;
  std::vector<CalcStep> steps;
};

struct RxAlternative {
  std::string group;
  RxLine line;
  bool addon = false;
};
struct RxOmitted {
  std::string name, reason;
  // Tag levels that tell same-named entries apart: the set item's label before " —", the regimen label.
  std::vector<std::optional<std::string>> tags;
};
struct RxRenalStop {
  std::string name;
  RenalResult renal;
};

struct RxResult {
  std::string patient;
  std::vector<RxLine> lines;
  std::vector<RxAlternative> alternatives;
  std::vector<RxOmitted> omitted;
  std::vector<RxRenalStop> renalStops;
  std::string sentence, join = "+", copyText;
  std::optional<std::string> needInput;
  std::optional<std::vector<std::string>> missing;
  std::optional<std::string> stop, stopLink;
};

}  // namespace tivra
