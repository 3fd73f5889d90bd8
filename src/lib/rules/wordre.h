// The rule files' word language: a rule word becomes either a lab-direction test
// ("체온 n(높음)") or a case-insensitive pattern with number, spacing and word-edge rules.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/text/regex.h"

namespace tivra {

struct RuleWord {
  // A direction word: holds when the parsed query has a lab value with this label's key
  // whose direction is high (dirHigh) or low. The caller owns the parse of the query.
  std::optional<std::string> dirLabel;
  bool dirHigh = false;
  // Otherwise a text pattern, matched against ruleText of the query.
  std::optional<JsRegex> re;
  bool blank() const { return !dirLabel && !re; }
};

// Builds the matcher of one rule word; a blank word gives a matcher that never holds.
RuleWord wordRe(std::string_view word);

// The raw query lower-cased, every run of white space one space, trimmed.
std::string ruleText(std::string_view raw);

// The pattern text wordRe compiles for a plain word (exposed for tests and diagnostics).
std::string wordPattern(std::string_view trimmedWord);

}  // namespace tivra
