// The weight-dose row as the paediatric sheets and the personal sheet compute it: the product and
// the concentration decided for millilitres, the computed row at one weight, the sheet engine's line
// for a row the card-row mapping knows, and the basis and amount texts of the copies.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "lib/calc/weight_row.h"
#include "lib/data/records.h"
#include "lib/sheet/prep.h"

namespace tivra {

// The product shown for a drug's row: the chosen one, else one of the preferred concentration,
// else the first; none without products.
const Product* rowProduct(const Drug& drug, std::optional<double> preferConc, const std::optional<std::string>& chosen);
// The concentration in which the row may be written in mL: without a drug record the row's own; one
// distinct concentration among the drug's products for the row's unit gives it; several give the
// product's only when the user chose that product; a merely preferred concentration never counts.
std::optional<double> decidedConc(const WeightDose& row, const Drug* drug, const Product* product, bool chosen);

// "<per-kg range> <unit with /kg>" with " (최대 <max> <unit>)", or the bands joined by " · ".
std::string rowBasis(const WeightDose& row);
// The per-kg unit: "/kg" before a "/h", "/min" or "/일" tail, else at the end.
std::string perKgUnit(const std::string& unit);

struct RowAmount {
  bool outOfBand = false;
  std::optional<std::string> epiPlain;  // an epinephrine row's plain view
  std::string amount;                   // "<range> <unit>"
  std::optional<std::string> ml;        // "<range> mL"
  bool capped = false;
  WeightRowResult result;
};
// The row computed at a weight with a decided concentration (none for an epinephrine row).
RowAmount rowAmount(const WeightDose& row, double weightKg, std::optional<double> conc, const std::optional<std::string>& epiKind);

// The epinephrine kind of a row (over its label, note and route).
std::optional<std::string> rowEpiKind(const WeightDose& row);

}  // namespace tivra
