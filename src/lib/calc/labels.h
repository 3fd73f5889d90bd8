// The calculation module's own number texts (older screens and prescriptions): numbers on the
// milligram grid without thousands separators, micrograms below 0.1 mg, grams from 1,000 mg.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/calc/round.h"

namespace tivra {

// roundMg(n) as the shortest plain decimal ("1250", "0.025", "187.5").
std::string fmtNum(double n);
// "5 mcg", "1.5 g", "250 mg"; unit "mcg" forces micrograms.
std::string mgLabel(double mg, std::string_view unit = {});
// Both ends in one unit: "500~1000 mg", "4.1~8.2 mcg", "1~2 g".
std::string mgRangeLabel(double lo, double hi, std::string_view unit = {});
// Hours between doses in words: "30분 간격", "4~6시간 간격", "1일 1회", "격일", "2주 1회", "3일마다".
std::string intervalLabel(Pair hours);
// "{a}" or "{a}~{b}"; callers append the unit.
std::string fmtRange(Pair range);

}  // namespace tivra
