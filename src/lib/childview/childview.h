// childview/: adult fixed amounts in card lines for a child patient: which lines hold one, the
// pieces to hide, the per-kilogram figures worked out for a weight, and the child line that
// replaces an adult line (a child weight row, a child regimen, a line of the child column).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/records.h"

namespace tivra {

// The patient rules of the card screens under the names the child view uses.
bool isChildPt(std::optional<double> ageMonths, std::optional<double> weightKg);
bool isAdultPt(std::optional<double> ageMonths, std::optional<double> weightKg);

// The line speaks of a child (and not of a mother who nurses or is pregnant).
bool isChildLine(std::string_view line);
// The line holds an amount that is an adult fixed dose.
bool hasAdultFixed(std::string_view line);

struct MaskPiece {
  std::string t;
  bool mask = false;
  bool operator==(const MaskPiece&) const = default;
};
// The line in pieces: text between the adult amounts, and each amount (neighbours separated only by
// punctuation and spaces swallowed into one) as a masked piece.
std::vector<MaskPiece> maskFixed(std::string_view line);

// Every per-kilogram amount of a child line followed by " (= <amount for w> <unit>)"; a "최대/상한
// <n> <unit>" written in the line caps the worked amount, which then says "상한 적용".
std::string perKgAnnotate(std::string_view line, double w);

// The drugs named in a line, by the position of their first mention.
std::vector<const Drug*> drugsInLine(std::string_view line, const std::vector<Drug>& drugs);

struct ChildSwapContext {
  double w = 0;
  std::optional<double> ageMonths;
  std::function<std::optional<std::string>(const WeightDose&)> rowText;
  std::vector<std::string> extraPed;
};
struct ChildSwapResult {
  std::string text, from, key;  // from: "row", "regimen", "pediatric"
};
std::optional<ChildSwapResult> childSwap(std::string_view line, const Card& card, const std::vector<Drug>& drugs,
                                         const ChildSwapContext& ctx);

}  // namespace tivra
