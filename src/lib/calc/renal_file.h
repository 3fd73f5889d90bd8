// The kidney rule file (data/renal.json): its records, its reader and the index by drug id.
// Bands, dialysis records and criteria carry the regimen changes that the renal rules apply.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/calc/round.h"
#include "lib/data/range.h"

namespace tivra {


// The changes a band, a dialysis record or a criterion makes to a regimen; every field optional.
struct RenalRx {
  std::optional<std::string> regimenRef;
  NumRange mgPerDose, timesPerDay, intervalH;  // number or range, read by rangeOf
  std::optional<double> firstDose, maxMgPerDose, maxMgPerDay, doseFraction, minIntervalH, maxDurationDays;
};

struct RenalBand {
  std::optional<double> min, max;
  bool maxIncl = false;
  std::string action, text, quote;
  std::vector<std::string> sources;
  std::optional<RenalRx> rx;
  std::optional<std::string> mappedFrom, when;
};

struct RenalDialysis {
  std::string action, text, quote;
  std::vector<std::string> sources;
  std::optional<RenalRx> rx;
};

// A condition outside the kidney value; met when it has at least one field and every field holds.
struct RenalCondition {
  std::optional<double> ageMin, weightMax, scrMin, scrGt, scrUmolMin, kMin;
  int fieldCount() const;
};

struct RenalCriterion {
  std::optional<RenalCondition> ifCond, orCond;
  std::optional<int> anyOfN;
  std::vector<RenalCondition> anyOf;
  std::string action, text, quote;
  std::vector<std::string> sources;
  std::optional<RenalRx> rx;
};

struct RenalRegimenBands {
  std::vector<std::string> regimens;
  std::vector<RenalBand> bands;
  std::optional<RenalDialysis> dialysis;
};

struct RenalVariant {
  std::string productsRe, note;
  std::vector<RenalBand> bands;
};

struct RenalGuidelineAlt {
  std::string name;
  std::vector<RenalBand> bands;
};

struct RenalBadgeLine {
  std::string text;
  std::vector<std::string> sources;
};

struct RenalBadge {
  std::string drug;
  std::optional<double> below;
  bool dialysis = false;
  std::string text;
  std::vector<std::string> sources;
};

struct RenalEntry {
  std::string drug, nameKo, store, group, basis, note;
  std::vector<RenalBand> bands;
  std::optional<RenalDialysis> dialysis;
  std::optional<std::vector<std::string>> regimens;  // present: the rule is only for these regimens
  std::vector<RenalRegimenBands> regimenBands;
  std::vector<RenalVariant> variants;
  std::vector<RenalCriterion> criteria;
  std::vector<RenalGuidelineAlt> guidelineAlt;
  std::vector<std::string> sources;
  std::string reviewStatus, reviewDate;
  std::optional<RenalBadge> badge;  // attached by RenalIndex::get only
};

struct RenalFile {
  std::vector<RenalEntry> entries;
  std::vector<RenalBadge> badges;
};

// Reads the file text; nullopt when it is not a JSON object (the renal features are then absent).
// Entries without a drug id and list items of the wrong type are skipped.
std::optional<RenalFile> readRenalFile(std::string_view text);

class RenalIndex {
 public:
  explicit RenalIndex(RenalFile file);
  // The drug's entry with its badge attached, or nullopt.
  std::optional<RenalEntry> get(const std::string& drugId) const;
  // The entries as the file lists them, without badges.
  const std::vector<RenalEntry>& all() const { return entries_; }

 private:
  std::vector<RenalEntry> entries_;
  std::map<std::string, size_t> byDrug_;
  std::map<std::string, RenalBadge> badges_;
};

// Regimen ids named by regimen_ref in the entry's bands, variants' bands and criteria, without repeats.
std::vector<std::string> renalRegimenRefs(const RenalEntry& entry);

}  // namespace tivra
