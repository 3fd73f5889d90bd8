// The calculation module's own number texts (see labels.h).
#include "lib/calc/labels.h"

#include <cmath>

#include "lib/text/jsnum.h"

namespace tivra {

// Writes doses and dosing intervals as short text. The mass labels pass their numbers through
// fmtNum and so through the roundMg grid, whereas intervalLabel and fmtRange print their values
// unrounded, apart from intervals given in minutes.
std::string fmtNum(double n) { return jsPlainString(roundMg(n)); }

std::string mgLabel(double mg, std::string_view unit) {
  if (unit == "mcg" || (mg > 0 && mg < 0.1)) return fmtNum(mg * 1000) + " mcg";
  if (mg >= 1000) return fmtNum(mg / 1000) + " g";
  return fmtNum(mg) + " mg";
}

std::string mgRangeLabel(double lo, double hi, std::string_view unit) {
  if (std::fabs(hi - lo) < 1e-9) return mgLabel(lo, unit);
  // Micrograms go through the same grid as every other end, so 0.0041 mg reads "4.1", never "4.1000000000000005".
  if (unit == "mcg" || hi < 0.1) return fmtNum(lo * 1000) + "~" + fmtNum(hi * 1000) + " mcg";
  // One end picks the unit for both: grams need the lower end at 1000 mg or more, so 500 to 1500
  // stays in mg.
  if (lo >= 1000) return fmtNum(lo / 1000) + "~" + fmtNum(hi / 1000) + " g";
  return fmtNum(lo) + "~" + fmtNum(hi) + " mg";
}

namespace {
std::string oneOrRange(const std::string& a, const std::string& b) { return a == b ? a : a + "~" + b; }
bool multipleOf(double x, double m) { return std::fmod(x, m) == 0; }
}  // namespace

std::string intervalLabel(Pair hours) {
  auto [a, b] = hours;
  // The upper end decides, so 0.5 to 1 hour stays in hours while 0.25 to 0.5 becomes 15~30
  // minutes.
  if (b < 1) return oneOrRange(jsPlainString(jsRound(a * 60)), jsPlainString(jsRound(b * 60))) + "분 간격";
  if (a < 24) return oneOrRange(jsPlainString(a), jsPlainString(b)) + "시간 간격";
  if (a == b) {
    if (a == 24) return "1일 1회";
    if (a == 48) return "격일";
    if (a == 720 || a == 730) return "월 1회";
    // Weeks are tried before days because 168 is also a multiple of 24: 336 hours reads "2주 1회",
    // not "14일마다".
    if (multipleOf(a, 168)) return a == 168 ? "주 1회" : jsPlainString(a / 168) + "주 1회";
    if (multipleOf(a, 24)) return jsPlainString(a / 24) + "일마다";
    return jsPlainString(a) + "시간 간격";
  }
  if (multipleOf(a, 24) && multipleOf(b, 24)) return jsPlainString(a / 24) + "~" + jsPlainString(b / 24) + "일마다";
  return jsPlainString(a) + "~" + jsPlainString(b) + "시간 간격";
}

std::string fmtRange(Pair range) {
  if (range.first == range.second) return jsPlainString(range.first);
  return jsPlainString(range.first) + "~" + jsPlainString(range.second);
}

}  // namespace tivra
