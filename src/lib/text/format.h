// Number and unit typography of the situation sheets, preparation texts and newer screens:
// thousands commas, no trailing zeros, a leading zero, one space before the unit. Never rounds.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivra::format {

// "1,080", "0.18", "5.4" (noise removed), "-0.25"; "—" for a non-finite number.
std::string num(double n);
// Each "/"-separated part replaced by its house spelling: "mg/ml" -> "mg/mL", "IU/kg" -> "단위/kg".
std::string unit(std::string_view u);
// "{num} {unit}": "1,080 mg", "0.18 mg".
std::string qty(double n, std::string_view u);
// "{num} {unit}" for a concentration: "1 mg/mL", "50 mg PE/mL".
std::string conc(double n, std::string_view u);
// Route word: SC/SQ/subcut -> "피하", "IN" -> "코 분무(IN)", else unchanged.
std::string route(std::string_view r);

// The first notation that formatted text must never contain ("1.0", ".5", "cc", "μg", "ug", "U" or
// "IU" as a unit, "10mg", "ml"), as the offending text; absent when the text is clean.
std::optional<std::string> forbiddenNotation(std::string_view text);

}  // namespace tivra::format
