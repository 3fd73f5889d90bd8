// The amount per dose of a prescription line in the product's own measure: practical millilitres,
// tablet and capsule counts with their milligram notes, granule grams, or milligrams; label dose tables.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/rx/rx.h"

namespace tivra {

// Tablet counts: "2", "½", "1½", "2¼"; any other fraction as its decimal.
std::string fmtTabs(double n);
// Oral millilitres to give: the middle of the range rounded down on the syrup grid.
double practicalMl(double lo, double hi);
// The millilitres a label dose table states in row i: [a, b], or [a, a]; absent when none.
std::optional<Pair> labelDoseMl(const LabelTable& rows, int i);
// "{mg_per_ml} mg/mL", the unit strength as a milligram label, or "가루 {mg_per_g} mg/g"; absent otherwise.
std::optional<std::string> productStrength(const Product& p, const Drug& drug);

// Everything the amount of a line is chosen from.
struct AmountInput {
  const Drug& drug;
  const Regimen& regimen;
  const DoseLine& dose;
  const Product* product;
  const RxPatient& patient;
  const RxContext& ctx;
};
// Fills amount, amountBare, mg, range (and note, basis, steps where the rules say); returns the
// milligrams of the shown amount, absent for amounts not measured in milligrams.
std::optional<double> fillAmount(RxLine& line, const AmountInput& in);

// Another dose of the same product (a first dose, a titration step).
struct OtherAmount {
  std::string text, bare;
  std::optional<std::string> mgText;
  std::optional<double> mg;
  bool whole = false;  // counted in whole units
  std::string unit;    // the unit word of a counted product
};
OtherAmount amountText(const ProductAmounts& amounts, Pair mgPerDose, const Drug& drug, const Product* product,
                       bool fixedRange);

}  // namespace tivra
