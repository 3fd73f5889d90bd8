// Kidney rules for adults: creatinine clearance, the kidney status of a patient, the band a
// rule's kidney value falls in and the renal result (action, text, regimen change) for one drug.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/renal_file.h"

namespace tivra {

constexpr double RENAL_ADULT_MONTHS = 216;
constexpr double SCR_UMOL_PER_MGDL = 88.4;
extern const std::vector<std::string> RENAL_NEEDS_CRCL;

// Strength of an action when a band and a criterion disagree; nullopt for "tdm" and unknown words.
std::optional<int> renalStrength(const std::string& action);

// The patient as the kidney rules read it (built by the prescription side).
struct RenalPatient {
  std::optional<double> ageMonths, weightKg;
  bool weightEstimated = false;
  std::optional<std::string> sex;  // "F" or "M"
  std::optional<double> scrMgDl, egfr, crcl;
  bool dialysis = false;
};

struct RenalStatus {
  bool entered = false, child = false, dialysis = false;
  std::optional<double> egfr, crcl;
  std::optional<std::string> crclNeeds;
  std::optional<std::vector<std::string>> missing;
  std::optional<Pair> crclBySex;  // [female, male]
};

struct RenalValue {
  std::optional<double> value;
  std::string kind;  // "crcl" or "egfr"
  bool substituted = false;
  std::optional<std::string> need;
};

struct RenalOptions {
  std::string mode = "rx";  // "rx" or "check"
  std::optional<std::string> regimenId, product;
};

struct RenalResult {
  std::string drug;
  bool applies = false;
  std::string action = "usual", text;
  std::vector<std::string> sources;
  std::vector<RenalCriterion> criteria;
  std::optional<RenalRx> rx;
  std::optional<std::string> quote, range, need, kind;
  bool dialysis = false, mapped = false, substituted = false, boundary = false, near = false;
  std::optional<RenalBand> band;
  std::optional<double> value;
  std::optional<RenalBadgeLine> badge;
  std::optional<Pair> crclRange;
};

std::optional<double> cockcroftGault(std::optional<double> ageYears, std::optional<double> weightKg,
                                     std::optional<double> scrMgDl, const std::optional<std::string>& sex);
RenalStatus renalStatus(const RenalPatient& p);
const RenalBand* pickRenalBand(const std::vector<RenalBand>& bands, double value);
bool criterionHits(const RenalCriterion& c, const RenalPatient& p);
std::string renalRangeText(const RenalBand& band, const std::string& kind);
RenalValue renalValue(const RenalEntry& entry, const RenalStatus& status);
const RenalRegimenBands* regimenBands(const RenalEntry& entry, const std::optional<std::string>& regimenId);
RenalResult renalFor(const RenalEntry& entry, const RenalPatient& p, const RenalOptions& options = {});

}  // namespace tivra
