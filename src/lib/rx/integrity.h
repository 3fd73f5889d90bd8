// The notation table: notations a query must not use (refused with their fix), and the fields a
// prescription line of a high-alert drug class must state.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/records.h"
#include "lib/text/regex.h"

namespace tivra {

struct BlockRule {
  std::string id;
  JsRegex find;  // case-sensitive
  std::string fix;
};

struct HighAlertClass {
  std::string cls;
  std::vector<std::string> need;
};

struct IntegrityPatterns {
  std::optional<JsRegex> routeWords, freqWords;
  std::vector<BlockRule> block;
  std::vector<HighAlertClass> highAlert;
  std::vector<std::string> errors;  // patterns that did not compile (their rows are dropped)
};

// From the integrity file's text; none or malformed gives an empty table.
IntegrityPatterns readIntegrity(const std::optional<std::string>& json);

// The first block rule whose pattern matches the query as typed.
const BlockRule* queryBlock(std::string_view raw, const IntegrityPatterns& integrity);
// The fix without its bracketed tail, as the grey line shows it after "필수 칸: ".
std::string blockFixText(const BlockRule& rule);
// "용량 단위", "경로", "빈도" for each field the drug's high-alert class needs and the regimen lacks.
std::vector<std::string> highAlertMissing(const Drug& drug, const Regimen& regimen, const IntegrityPatterns& integrity);

}  // namespace tivra
