// Token classes and name stems shared by the parser and the search index.
#pragma once
#include <string>
#include <string_view>

namespace tivra {

// Digits with an optional decimal part ("12", "0.5").
bool isNumericToken(std::string_view t);
// A number followed by a strength unit ("500mg", "5ml", "0.9%"), any case.
bool isStrengthToken(std::string_view t);
// The name before its first digit, without its longest form ending ("세토펜현탁액" -> "세토펜").
std::string keyStem(std::string_view key);

}  // namespace tivra
