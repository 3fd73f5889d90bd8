// The label's minimum age of a drug: the age phrase quoted from the label and the months it sets.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivra {

struct Drug;

// The first age phrase of a label sentence ("12세 미만의 소아", "6개월 이하"), else "".
std::string ageClause(std::string_view quote);

struct MinAge {
  double months = 0;
  std::string basis;  // "contra" (dosing blocked below it) or "not_est" (safety not established)
  std::string text;   // the label's phrase, or the drug's min_age_text; may be empty
  std::optional<std::string> src;
};
// The label's own age limit first, else the drug's licensed minimum age; absent when neither.
std::optional<MinAge> minAgeOf(const Drug& drug);

}  // namespace tivra
