// Small text helpers of the prescription texts: joining, prefixes, collapsed spaces and the
// Korean drug name without its trailing parenthesis.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

std::string joinTexts(const std::vector<std::string>& parts, std::string_view sep);
// The same, leaving out empty parts.
std::string joinPresent(const std::vector<std::string>& parts, std::string_view sep);
bool startsWith(std::string_view s, std::string_view prefix);
bool contains(std::string_view s, std::string_view part);
// Runs of white space as one space, trimmed.
std::string collapseSpaces(std::string_view s);
// "아세트아미노펜 (시럽)" -> "아세트아미노펜": a trailing " (…)" part removed.
std::string stripTrailingParen(std::string_view name);
// The text before the first occurrence of sep (all of it when absent).
std::string before(std::string_view s, std::string_view sep);

}  // namespace tivra
