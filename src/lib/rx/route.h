// The route a prescription line's product is given by: one code, read by the copied line (" PO")
// and the chart text ("(정맥)") alike, and the injection route a regimen's own words name.
#pragma once
#include <string>

#include "lib/rx/rx.h"

namespace tivra {

// The product name reads as an injection: "주사", "주" before a space, "(", a digit or the end,
// "바이알" or "앰플".
bool injectionName(const std::string& product);
// The injection route a regimen's words name ("정맥 주사", "정주" or "IV" -> "IV"; "근육 주사", "근주"
// or "IM" -> "IM"; "피하 주사" or "SC" -> "SC"), or "" when they name none.
std::string namedInjectionRoute(const std::string& words);
// The route code the product is given by, from the drug's route codes (split at "/"): for an
// injection, the injection route the words name, else the first code with IV, IM or SC; for any
// other product the first code without them (each falling back to the first code). A route the
// words name never applies to a product that is no injection. "" without route codes.
std::string givenRoute(const std::string& drugRoute, bool injection, const std::string& words = "");
// The route of a computed line: the one the builder stored, else worked out from the drug's route,
// the product's name and the line's context and frequency.
std::string lineRoute(const RxLine& line);
// "PO" or "경구".
bool isOralRoute(const std::string& code);

}  // namespace tivra
