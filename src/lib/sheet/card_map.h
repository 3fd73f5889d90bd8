// The bridge from the classic emergency cards and the paediatric one-sheet to the sheet engine:
// weight rows mapped to the sheet row of the same treatment, that row's line for the patient, the
// products chosen on the sheets, and the short texts the classic screens build from a line.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/calc/dose.h"
#include "lib/sheet/epi.h"
#include "lib/sheet/prep.h"

namespace tivra {

struct V2MapEntry {
  std::string row;
  std::vector<std::pair<std::string, double>> byAge;  // {row, geMonths}
  std::string why;                                    // never shown
};
extern const std::map<std::string, V2MapEntry> V2_MAP;
inline constexpr const char* V2_PROD_KEY = "tivra.v2.prod";

std::string v2Key(const std::string& kind, const std::string& id, const std::string& label);
// "p:" and the row's product ids sorted and joined with "|".
std::string v2ProdKey(const Row& row);

using V2Picks = std::map<std::string, std::string>;
// The stored choice map; empty when the stored text is missing, empty or malformed.
V2Picks readV2Picks(const std::optional<std::string>& stored);

struct LegacyPatient {
  OptNum weightKg, ageMonths;
  bool estimated = false;
  OptNum heightCm;
  OptText sex;
};
using RowMap = std::map<std::string, const Row*>;
std::optional<PrepLine> legacyPrep(const std::string& key, const LegacyPatient& patient, const RowMap& rows,
                                   const ProductMap& products, const V2Picks& picks = {});

std::string hiddenText(const PrepLine& line);
std::string prodConcText(const PrepLine& line);
std::optional<EpiView> prepEpiView(const PrepLine& line, const std::string& kind);
OptNum prepMl(const PrepLine& line);
std::string prepSuggestText(const PrepLine& line);
std::string prepDilText(const PrepLine& line);
std::string prepPlain(const PrepLine& line, const OptText& epiKind = std::nullopt);
std::string prepRuleText(const PrepLine& line);
std::vector<CalcStep> prepSteps(const PrepLine& line);

}  // namespace tivra
