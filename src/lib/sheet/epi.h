// The epinephrine rule shared by the card, drug, set and paediatric screens: arrest and
// intramuscular epinephrine shown as a large milligram figure with millilitres by concentration.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/round.h"

namespace tivra {

inline constexpr const char* EPI_DRUG = "inj_epinephrine";
inline constexpr double EPI_STOCK_MG_PER_ML = 1;
inline constexpr double EPI_DILUTED_MG_PER_ML = 0.1;

// "arrest", "im" or absent. Without a drug id the text must name epinephrine (not norepinephrine).
std::optional<std::string> epiKindOf(const std::optional<std::string>& drugId, const std::string& text,
                                     const std::string& unit = "mg");

struct EpiLine {
  std::optional<std::string> conc;  // shown in bold
  std::string rest;
};
struct EpiView {
  std::string big;
  double mg = 0;  // the high end
  std::vector<EpiLine> lines;
  std::optional<std::string> warn;  // arrest only
  std::string plain;
};
// Millilitres already computed by the engine: the diluted draw and the undiluted volume.
struct EpiMl {
  std::optional<Pair> dil, stock;
};
EpiView epiView(const std::string& kind, Pair mg, const EpiMl& ml = {});

}  // namespace tivra
