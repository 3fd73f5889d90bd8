// The written schema of a situation-sheet row (`Row`) and of the rest of data/v2.json: packs,
// sheet products, infusion mixtures and the weight-for-age growth table. Records only, no logic.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/bodyweight.h"
#include "lib/calc/bound.h"
#include "lib/calc/round.h"
#include "lib/data/records.h"

namespace tivra {

// One infusion mixture: perKgAmount × kg (or fixedAmount) of the drug made up to totalMl.
struct Mix {
  std::string id, label;
  OptNum perKgAmount, fixedAmount;
  std::string amountUnit;  // "mg", "mcg", "단위"
  OptNum totalMl;
  std::string diluent;
};

struct RowRule {
  std::string kind;   // push, bolusOver, im, in, infusion, fluid, energy, equip, info, vital
  std::string route;  // "IV", "IV/IO", "IM", "IN", "ETT", "PO", "neb", "피하"
  std::string unit;   // the dose unit
  OptNum perKg, fixed;
  std::optional<Pair> range;  // per-kg doses, shown only
};

struct AgeCap {
  double belowMonths = 0, max = 0;
};

struct AppliesTo {
  bool neonate = false, notNeonate = false;
  std::optional<Bound> kg, months;
};

struct RowDilution {
  std::string mode;  // "amp" or "dose"
  std::string diluent;
  OptNum toConc, portionMl;
  bool productIndependent = false;
};

struct RowInfusion {
  std::string unit;
  OptNum start;
  std::optional<Pair> range;
  OptNum max;
  std::optional<Mix> mix;
  std::vector<Mix> altMixes;
};

struct RowEnergy {
  std::vector<double> perKgByShock;
  OptNum maxPerKg, adultJ;
  bool sync = false;
};

struct EquipBand {
  double lo = 0, hi = 0;
  std::string text;
};

struct RowEquip {
  std::string basis;  // "formula", "age", "weight"
  OptText formula, unit;
  std::vector<EquipBand> bands;
};

struct Row {
  std::string id, situation, item;
  RowRule rule;
  Texts products;
  OptText population;  // "peds" or "adult"
  std::optional<AppliesTo> appliesTo;
  bool unknownOnly = false, adultLead = false, hero = false;
  OptNum max;
  std::vector<AgeCap> maxByAge;
  OptNum adultMax, min, ageBlock;
  bool neonateBlock = false;
  OptNum minAgeMonths;
  std::optional<RowDilution> dilution;
  std::optional<RowInfusion> infusion;
  std::optional<RowEnergy> energy;
  std::optional<RowEquip> equip;
  std::vector<DosingWeightRule> obeseWeight;
  OptNum overMin, maxRatePerMin;
  OptText repeat, site, text, short_, ruleText, note;
  Texts tags;
  std::string sourceUrl, sNo, status;
  bool hidden = false;
  DataFaults faults;  // impossible doses, caps or mixtures (see lib/data/plausible.h)
  // Only reviewed rows that are not hidden are ever shown.
  bool shown() const { return status == "reviewed" && !hidden; }
};

struct SheetProduct {
  std::string id, name, generic;
  double conc = 0;
  std::string concUnit;  // "mg/mL", "mcg/mL", "단위/mL", "mEq/mL", "mg PE/mL"
  double ampMl = 0;      // 0: a vial of unknown size
  OptText label, kr, note;
  DataFaults faults;     // an impossible concentration or container size
};

struct GrowthRow {
  double month = 0, p3 = 0, p50 = 0, p97 = 0;
};
struct GrowthTable {
  std::vector<GrowthRow> M, F;
};

struct Pack {
  std::string pack, title, generatedAt;
  std::vector<Row> rows;
};

}  // namespace tivra
