// The preparation-line engine: one sheet row, one patient and the sheet products give one line:
// dose, product, dilution, millilitres to draw and to give, pump rate, energies or a tube size,
// flags, severity, a hidden reason when no number can be given, and whether it may be copied.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/sheet/schema.h"
#include "lib/calc/bodyweight.h"

namespace tivra {

inline constexpr double ADULT_AGE_MONTHS = 180;
inline constexpr double ADULT_WEIGHT_KG = 40;
inline constexpr double IMPLAUSIBLE_KG = 150;
inline constexpr double ADULT_MAX_FACTOR = 3;
extern const std::vector<std::string> RED_FLAGS, ORANGE_FLAGS;

// Hidden reasons beyond the missing-input ones: a typed order in a unit that cannot be converted to
// the row's dose unit, a dose (or mixture amount) that cannot be measured out of the chosen product
// (a mg dose from a 단위/mL product), and a pump rate that cannot be computed. All are red, show no
// number and are never copied.
inline constexpr const char* HIDDEN_ORDER_UNIT = "orderUnitMismatch";
inline constexpr const char* HIDDEN_PRODUCT_UNIT = "productUnitMismatch";
inline constexpr const char* HIDDEN_RATE = "rateUnavailable";
// A number of the row or of its product that the data cannot mean (see lib/data/plausible.h); the
// line's dataError names the drug and the field.
inline constexpr const char* HIDDEN_DATA_ERROR = "dataError";

// The patient as the engine reads it: the sheet patient, or a partial record (weight, source, age,
// height, sex) from the card-row mapping, with no adult mark, no guard, unconfirmed, not a neonate.
struct PrepPatient {
  OptNum weightKg;
  std::string weightSource = "실측";  // or "추정"
  OptNum ageMonths;
  std::optional<bool> adult;
  bool neonate = false;
  std::string weightGuard = "ok";  // "ok", "orange", "red"
  bool weightConfirmed = false;
  OptNum heightCm;
  OptText sex;
};

// A typed order: a per-kg or fixed dose with its unit ("mg", "mcg", "g", "단위").
struct PrepOrder {
  OptNum perKg, fixed;
  std::string unit;
};

struct PrepOptions {
  OptText productId, mixId;
  Texts hospitalProducts;
  std::optional<PrepOrder> order;
  std::vector<double> defibSteps;
  OptNum deadSpaceMl;
};

struct Figure {
  double n = 0;
  std::string unit;
};

struct PrepInfusion {
  Mix mix;
  std::vector<Mix> mixes;
  double drugAmount = 0, rawMl = 0, totalMl = 0;
  Figure finalConc;
  std::string unit;
  OptNum startDose, startMlh, perMlh;
  std::optional<Pair> range, rangeMlh;
  OptNum max, maxMlh;
};

struct PrepDilution {
  std::string mode, diluent;  // "amp" or "dose"
  double addMl = 0, finalConc = 0;
  long long ampCount = 0;
  OptNum portionMl, stockConc, stockMl;  // amp
  OptNum totalMl;                          // dose
};

struct DilutionSuggestion {
  std::string diluent = "NS";
  double addMl = 0, finalConc = 0, drawMl = 0;
  OptNum vialMl;
};

struct PrepEnergy {
  std::array<double, 3> shocks{0, 0, 0};
  bool sync = false;
  // What the energies come from: J/kg of shocks 1, 2 and 3 onward, the cap in J (the row's most J/kg
  // at this weight, and its adult energy), and whether a device's own steps were chosen from.
  std::array<double, 3> perKg{0, 0, 0};
  double capJ = 0;
  bool deviceSteps = false;
};

struct PrepRule {
  OptNum perKg, fixed;
  std::string unit;
  std::optional<Pair> range;
};

struct PrepLine {
  std::string rowId, sNo, sourceUrl, status, kind, route, item;
  OptText repeat, site, note, text, short_, ruleText;
  OptNum adultMax;
  Texts tags;
  std::string drug;
  OptNum weightKg;
  std::string weightSource;
  const SheetProduct* product = nullptr;
  std::vector<const SheetProduct*> productChoices;
  PrepRule rule;
  std::string doseUnit;
  OptNum max;

  OptText hidden;
  OptText dataError;  // with hidden "dataError": the reason, naming the drug and the field
  std::optional<DosingWeight> dosingWeight;
  OptNum rawDose, dose, fluidMl;
  std::optional<PrepEnergy> energy;
  std::optional<PrepInfusion> infusion;
  OptNum drawMl, deliverMl, actualDose;
  std::optional<PrepDilution> dilution;
  std::optional<DilutionSuggestion> dilutionSuggestion;
  OptNum deadSpaceMl;
  bool splitNostrils = false;
  OptNum perNostrilMl, overMin;
  std::optional<long long> vials;
  OptNum rateMlh, syringeMl;
  std::optional<Figure> hero;
  Texts flags;
  std::string severity = "ok";
  bool copyBlocked = false;

  bool hasFlag(const std::string& f) const;
};

using ProductMap = std::map<std::string, const SheetProduct*>;

bool isAdultBy(OptNum ageMonths, OptNum weightKg);

struct ResolvedProduct {
  const SheetProduct* product = nullptr;
  std::vector<const SheetProduct*> choices;
};
ResolvedProduct resolveProduct(const Row& row, const ProductMap& products, const PrepOptions& opts = {});

OptNum maxFor(const Row& row, OptNum ageMonths, bool adult);

PrepLine buildPrepLine(const Row& row, const PrepPatient& patient, const ProductMap& products,
                       const PrepOptions& opts = {});
// The back-check: recomputes what the line states and answers false on a mismatch. A bolus: the
// millilitres hold the dose; an infusion: the stock drawn holds the mixture's amount, the final
// concentration is that amount in the total volume, and each pump rate delivers its dose (never more,
// less only by the pump's 0.1 mL/h step); a fluid: the volume of the rule at this weight and cap;
// energies: J/kg times the weight under the cap. An equipment line states no amount.
bool verifyPrepLine(const PrepLine& line);
bool stockMlShown(const PrepLine& line);

}  // namespace tivra
