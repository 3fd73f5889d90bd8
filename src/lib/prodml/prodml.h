// prodml/: for an injectable dose in milligrams, one row per kind of product: the millilitres to draw
// and the containers to open, the whole containers that make the dose, the powder vials, or nothing.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/data/records.h"

namespace tivra {

// The containers to open for a volume: size and unit of the chosen container, how many, the mL drawn
// from the last one and the mL left over.
struct ContainerPlan {
  double size = 0;
  std::string unit;
  long long count = 0;
  double last = 0, waste = 0;
};
struct WholeDose {
  double mg = 0, ml = 0;
  std::string unit;
  std::optional<int> n;  // whole containers that make the dose (1 to 4)
};
struct PowderDose {
  double mg = 0;
  std::string unit;
  long long count = 0;
  std::optional<long long> countLo;  // only when fewer vials serve the lower dose
};
struct ProductMlRow {
  const Product* lead = nullptr;
  int more = 0;
  bool stock = false;
  std::string kind;  // "liquid", "whole", "powder", "none"
  std::optional<double> conc;
  std::optional<std::pair<double, double>> ml;
  std::optional<ContainerPlan> cont;
  std::optional<WholeDose> whole;
  std::optional<PowderDose> powder;
};
struct ProdMlOptions {
  std::function<bool(const Product&)> ours;  // stocked here (none: never)
  std::string drugId;
  std::function<std::optional<std::string>(const Product&)> label;  // the licensed dosage text
};

std::vector<ProductMlRow> productMlRows(const std::vector<const Product*>& products, std::pair<double, double> mg,
                                        const ProdMlOptions& options);
// The product must not be divided or diluted (its licence says so, a premix, or a peramivir bag or bottle).
bool isNoSplit(const Product& product, const std::optional<std::string>& labelText, const std::string& drugId);
// The smallest number 1..4 of whole largest containers whose content makes the dose (1 % either way).
std::optional<int> wholeFits(const Product& product, std::pair<double, double> mg);
// The plan with the least waste over the containers (fewer containers, then the earlier one, on a tie).
std::optional<ContainerPlan> containerPlan(double ml, const std::vector<Ampule>& containers);

std::string contText(const ContainerPlan& plan);
std::string wholeText(const WholeDose& whole, std::pair<double, double> mg);
std::string powderCount(const PowderDose& powder);

}  // namespace tivra
