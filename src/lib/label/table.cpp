// Age and weight ranges of dose-table cells and the row that fits the patient.
#include "lib/label/table.h"

#include <limits>

#include "lib/text/jsnum.h"
#include "lib/text/norm.h"
#include "lib/text/regex.h"

namespace tivra {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double roundTo(double x, double scale) { return jsRound(x * scale) / scale; }
bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
double numberOf(const RegexMatch& m, size_t i) { return jsNumber(m.u8(i)); }

// "kg" or "㎏" somewhere not directly after "/" (spaces between allowed): "mg/kg" is a dose unit.
bool hasWeightUnit(std::string_view h) {
  for (std::string_view unit : {std::string_view("kg"), std::string_view("㎏")}) {
    for (size_t at = h.find(unit); at != std::string_view::npos; at = h.find(unit, at + 1)) {
      // Steps back over spaces so that "mg / kg" is refused like "mg/kg". A refused unit does not
      // end the search: a later "kg" in the same text can still count.
      size_t j = at;
      while (j > 0 && h[j - 1] == ' ') --j;
      if (j == 0 || h[j - 1] != '/') return true;
    }
  }
  return false;
}

bool anyOf(std::string_view s, std::initializer_list<std::string_view> parts) {
  for (auto p : parts)
    if (has(s, p)) return true;
  return false;
}

}  // namespace

// Bounds are in months, and the upper one takes in the whole last unit: "1~3세" gives 12 to 47.999,
// "6~11개월" gives 6 to 11.999. The unit after the second number applies to both.
std::optional<CellRange> ageRangeOf(std::string_view cell) {
  static const JsRegex range = JsRegex::literal(
      "(?:만\\s*)?(\\d+(?:\\.\\d+)?)\\s*(?:~|-|–|∼|내지)\\s*(?:만\\s*)?(\\d+(?:\\.\\d+)?)\\s*(세|개월|살)");
  static const JsRegex single =
      JsRegex::literal("(?:만\\s*)?(\\d+(?:\\.\\d+)?)\\s*(세|개월|살)\\s*(이상|초과|미만|이하)?");
  // The range must be tried first: the single pattern would find "3세" inside "1~3세" and answer 36
  // to 47.999.
  if (auto m = range.exec(cell)) {
    bool months = m->u8(3) == "개월";
    double a = numberOf(*m, 1), b = numberOf(*m, 2);
    double lo = months ? a : a * 12, hi = months ? b + 0.999 : b * 12 + 11.999;
    return CellRange{roundTo(lo, 1000), roundTo(hi, 1000)};
  }
  if (auto m = single.exec(cell)) {
    bool months = m->u8(2) == "개월";
    double v = months ? numberOf(*m, 1) : numberOf(*m, 1) * 12;
    double whole = months ? 0.999 : 11.999;
    std::string q = m->u8(3);
    CellRange r;
    if (q == "이상") r = {v, kInf};
    else if (q == "초과") r = {v + (months ? 1 : 12), kInf};
    else if (q == "미만") r = {0, v - 0.001};
    else if (q == "이하") r = {0, v + whole};
    else r = {v, v + whole};
    return CellRange{roundTo(r.lo, 1000), r.hi == kInf ? kInf : roundTo(r.hi, 1000)};
  }
  return std::nullopt;
}

std::optional<CellRange> weightRangeOf(std::string_view cell) {
  static const JsRegex range =
      JsRegex::literal("(\\d+(?:\\.\\d+)?)\\s*(?:~|-|–|∼)\\s*(\\d+(?:\\.\\d+)?)(?:[kK][gG]|㎏)?");
  static const JsRegex single =
      JsRegex::literal("(\\d+(?:\\.\\d+)?)\\s*(?:[kK][gG]|㎏)?\\s*(이상|초과|미만|이하)");
  // The kg unit is optional in both patterns, so without this refusal "1~3세" or "5~10 mL" would
  // read as a weight range.
  if (anyOf(cell, {"세", "개월", "살", "mL", "ml", "mg", "회", "정"})) return std::nullopt;
  if (auto m = range.exec(cell)) {
    // The upper bound reaches one decimal place beyond the stated number: "10~14kg" ends at
    // 14.0999 kg, so 14.1 kg belongs to the next row.
    return CellRange{roundTo(numberOf(*m, 1), 1000), roundTo(numberOf(*m, 2) + 0.0999, 10000)};
  }
  // A limit word is required here, unlike in ageRangeOf: a bare "10kg" gives no range.
  if (auto m = single.exec(cell)) {
    double v = numberOf(*m, 1);
    std::string q = m->u8(2);
    if (q == "이상") return CellRange{roundTo(v, 1000), kInf};
    // Strict limits move by 0.001 kg: "10kg 초과" starts at 10.001 and "10kg 미만" ends at 9.999.
    if (q == "초과") return CellRange{roundTo(v + 0.001, 1000), kInf};
    if (q == "미만") return CellRange{0, roundTo(v - 0.001, 1000)};
    return CellRange{0, roundTo(v, 1000)};
  }
  return std::nullopt;
}

// Answers an index into `rows`, where row 0 is the header, so a match is at least 1 and -1 means
// none. Weight is tried before age, and within each the first row that fits wins.
int matchRow(const std::vector<std::vector<std::string>>& rows, const TablePatient& patient) {
  static const JsRegex kgCell = JsRegex::literal("\\d\\s*(?:kg|㎏)", "i");
  if (rows.size() < 2) return -1;
  std::vector<std::string> header;
  for (auto& h : rows[0]) header.push_back(jsLower(h));
  int weightCol = -1, ageCol = -1;
  bool kidney = false;
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string& h = header[i];
    if (weightCol < 0 && (anyOf(h, {"체중", "몸무게"}) || hasWeightUnit(h))) weightCol = static_cast<int>(i);
    if (ageCol < 0 && anyOf(h, {"연령", "나이", "세", "개월", "월령"})) ageCol = static_cast<int>(i);
    // In a table headed by kidney function, numbers may be clearance values. Without a weight or
    // age column of its own, such a table is skipped by the matching pass below.
    if (anyOf(h, {"청소율", "클리어런스", "clearance", "크레아티닌", "creatinine", "crcl", "clcr", "ccr", "gfr"}))
      kidney = true;
  }
  auto cellAt = [](const std::vector<std::string>& row, size_t i) -> std::string_view {
    return i < row.size() ? std::string_view(row[i]) : std::string_view();
  };

  if (patient.weightKg && (weightCol >= 0 || !kidney)) {
    double w = *patient.weightKg;
    for (size_t r = 1; r < rows.size(); ++r) {
      const auto& row = rows[r];
      for (size_t i = 0; i < row.size(); ++i) {
        // With a weight column only that column is read, and its numbers may lack a unit. Without
        // one, a cell must itself show a digit followed by kg, so a bare "10~14" is not taken for
        // a weight.
        if (weightCol >= 0 ? static_cast<int>(i) != weightCol : !kgCell.test(std::string_view(row[i]))) continue;
        if (row[i].empty()) continue;
        auto range = weightRangeOf(row[i]);
        if (range && range->holds(w)) return static_cast<int>(r);
      }
    }
  }
  // Also reached when a weight is given but no row fits it.
  if (patient.ageMonths && (ageCol >= 0 || !kidney)) {
    double a = *patient.ageMonths;
    for (size_t r = 1; r < rows.size(); ++r) {
      const auto& row = rows[r];
      for (size_t i = 0; i < row.size(); ++i) {
        // Without an age column each cell is tried, except under headings about duration, where
        // "3개월" is a length of treatment and not an age. A cell beyond the header's end has an
        // empty heading and is still read.
        if (ageCol >= 0 ? static_cast<int>(i) != ageCol
                        : anyOf(cellAt(header, i), {"기간", "일째", "투여일"}))
          continue;
        auto range = ageRangeOf(row[i]);
        if (range && range->holds(a)) return static_cast<int>(r);
      }
    }
  }
  return -1;
}

}  // namespace tivra
