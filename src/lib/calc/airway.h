// Paediatric sheet limits: age and weight rows, the hypotension limit, tracheal tube sizes and depths.
#pragma once
#include <optional>
#include <vector>

namespace tivra {

// First row whose minMonths is absent or at most the age and whose maxMonths is absent or above it.
template <class Row>
const Row* pickAgeRow(const std::vector<Row>& rows, double ageMonths) {
  for (auto& r : rows)
    if ((!r.minMonths || *r.minMonths <= ageMonths) && (!r.maxMonths || *r.maxMonths > ageMonths)) return &r;
  return nullptr;
}
// First row whose maxKg is absent or at least the weight.
template <class Row>
const Row* pickWeightRow(const std::vector<Row>& rows, double kg) {
  for (auto& r : rows)
    if (!r.maxKg || *r.maxKg >= kg) return &r;
  return nullptr;
}

double hypotensionSbp(double ageMonths);

struct EttSizes {
  double cuffed = 0, uncuffed = 0;        // mm
  double cuffedDepth = 0, uncuffedDepth = 0;  // cm
  double suctionFr = 0;
};
std::optional<EttSizes> ettSizes(double ageMonths);
std::optional<double> ettDepthByAge(double ageMonths);

struct NeonatalEtt {
  double size = 0, depth = 0;
};
std::optional<NeonatalEtt> neonatalEtt(double kg);

}  // namespace tivra
