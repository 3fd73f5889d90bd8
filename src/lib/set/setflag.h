// set/: prescription sets: flag conditions and the combination without numbers.
// Set-flag conditions: "always", or age_months / weight_kg compared with a number
// ("age_months>=144", "weight_kg < 40"). One rule for the set screen and the set prescription.
#pragma once
#include <optional>
#include <string_view>

namespace tivra {

struct SetFlag;

struct FlagCondition {
  enum Field { AgeMonths, WeightKg } field;
  enum Op { Lt, Le, Gt, Ge } op;
  double value;
};

// The parsed comparison; nullopt for "always" and for text outside the grammar.
std::optional<FlagCondition> parseWhen(std::string_view expr);

// True for "always", or when the compared value is known and the comparison holds; anything else false.
bool evalWhen(std::string_view expr, std::optional<double> ageMonths, std::optional<double> weightKg);

// A flag that names the adult set replacing a child set: it has a link and its condition is
// age_months >= 144 or age_months > 143.
bool namesAdultSet(const SetFlag& flag);

}  // namespace tivra
