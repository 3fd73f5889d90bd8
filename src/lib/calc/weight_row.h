// Card weight rows and the one calculation core of the card and pump panels: an amount per kg
// with bands, caps and the product's millilitres, or a dose rate turned into mL/h, with shown steps.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/dose.h"
#include "lib/data/records.h"

namespace tivra {

// Concentration in the row's unit per mL of a product, or absent when the unit has no rule.
std::optional<double> concForUnit(const std::string& unit, const Product* product, const std::string& drugId);

struct WeightRowResult {
  std::string label;
  double weightKg = 0;
  Pair amount{0, 0};
  std::string unit;
  bool capped = false;
  OptText note;
  std::optional<bool> outOfBand;  // only when set
  std::optional<Pair> ml, mlPerHour;
  OptText blocked;  // a data error of the row: no amount at all
};
WeightRowResult computeWeightDose(const WeightDose& weightRow, double weightKg);

struct CalcResult {
  bool ok = false;
  std::vector<std::string> missing;  // "체중", "용량", "농도"
  std::optional<Pair> value;
  std::string unit;
  std::vector<CalcStep> steps;
  bool capped = false;         // weight kind only
  std::optional<Pair> ml;      // weight kind only
  OptText blocked;             // weight kind only: a data error of the row
};

// Weight kind: one card row at one weight.
CalcResult calc(const WeightDose& weightRow, std::optional<double> weightKg);

// Infusion kind: a dose rate (one number or a pair) in a calculator unit, with a concentration or
// the drug amount and volume it is made from.
struct InfusionInput {
  std::optional<Pair> dose;
  std::string unit;
  std::optional<double> weightKg, conc, drugAmount, totalMl;
};
CalcResult calc(const InfusionInput& in);

}  // namespace tivra
