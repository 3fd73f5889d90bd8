// Reading licensed dose tables: the age or weight range a cell states, and the body row
// that fits the patient (highlighted on screen, read by the prescription builder).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

// {lo, hi}, bounds included; hi may be infinite.
struct CellRange {
  double lo = 0;
  double hi = 0;
  bool holds(double v) const { return lo <= v && v <= hi; }
};

// Age in months a cell states ("2~3세", "만 1세", "6개월 미만"), or none.
std::optional<CellRange> ageRangeOf(std::string_view cell);
// Weight in kg a cell states ("10~14kg", "20 kg 이상"), or none.
std::optional<CellRange> weightRangeOf(std::string_view cell);

struct TablePatient {
  std::optional<double> ageMonths;
  std::optional<double> weightKg;
};

// Index of the first body row that fits the patient (weight tried before age), or -1.
int matchRow(const std::vector<std::vector<std::string>>& rows, const TablePatient& patient);

}  // namespace tivra
