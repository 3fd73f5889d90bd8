// The dose line: one drug, one of its regimens and one patient give milligrams per dose with caps,
// frequency, duration, the amount of the chosen product and the worked steps, or a blocked reason.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/patient.h"
#include "lib/calc/round.h"
#include "lib/data/records.h"

namespace tivra {

// One shown step of the arithmetic. kind: "input", "mul", "div", "cap" (also "round", "table";
// absent on rate steps).
struct CalcStep {
  std::string label;
  std::string text;
  Pair value{0, 0};
  std::string unit;
  std::optional<std::string> kind;
};

// The amount of the chosen product for a milligram range.
struct ProductAmounts {
  std::optional<Pair> mlPerDose, mlRaw, tabletsPerDose, gPerDose;
};

// A different first dose, reduced to its caps.
struct FirstDose : ProductAmounts {
  Pair mgPerDose{0, 0};
  bool capped = false;
};

struct DoseLine : ProductAmounts {
  Pair mgPerDose{0, 0};
  std::optional<Pair> timesPerDay, intervalH;
  bool capped = false;
  std::optional<std::string> capReason;
  std::optional<Pair> durationDays;
  std::optional<double> weightUsed;
  bool weightEstimated = false;
  std::optional<std::string> fixedAmount, amountNote;
  std::optional<Pair> mlTotal;
  std::optional<double> overHours;
  std::optional<std::string> bandLabel, timing;
  std::optional<double> repeatAfterDays;
  std::optional<FirstDose> first;
  std::vector<CalcStep> steps;
  std::optional<std::string> blocked;
};

// Reasons a band table asks for input.
inline constexpr const char* ASK_AGE = "연령 구간표 약물 — 나이를 입력하세요 (예: 5세, 18개월)";
inline constexpr const char* ASK_WEIGHT = "체중 구간표 약물 — 체중을 입력하세요 (예: 18kg)";

// The dose line of a regimen as stored (its age row is applied here). Without a product the line
// has milligrams only. Never throws: what cannot be computed is a line with `blocked`.
DoseLine computeDrugDose(const Drug& drug, const Regimen& regimen, const DosePatient& patient,
                         const Product* product = nullptr);

// The amounts of a product for a milligram range (liquid mL, counted units, granule grams).
ProductAmounts productAmounts(const Drug& drug, const Product* product, Pair mg);

}  // namespace tivra
