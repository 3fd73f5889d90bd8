// The product to give: the regimen's product conditions, the brand of a main line first, the
// strength that gives the simplest count, a child's form, and the default product of a drug.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "lib/calc/round.h"
#include "lib/pick/counts.h"
#include "lib/data/records.h"
#include "lib/rx/patient.h"

namespace tivra {

using ProductList = std::vector<const Product*>;
// Products held in the hospital's own stock; by default `in_stock`.
using OursFn = std::function<bool(const Product&)>;

ProductList allProducts(const Drug& d);

// The regimen's product conditions: ratio (a condition: may leave nothing), then mg/mL bounds and
// the name pattern (ignored when invalid; when nothing meets them the list so far stands).
ProductList preferredProducts(const ProductList& products, const ProductPrefer* prefer);
// The products of the like product's family first, each part in its own order.
ProductList familyFirst(const ProductList& products, const Product* like);

// A fixed adult dose in mg: the strength whose count is simplest within 2 %.
const Product* pickBySolidStrength(const ProductList& products, double doseMg, const OursFn& ours = {});
// A computed dose range in mg: the strength with the best practical count, then the closest amount.
const Product* pickSolidForDose(const ProductList& products, Pair doseMg, const OursFn& ours = {});
// A child's solid: the fewest units (halves cost more than two), at most six.
using FitFn = std::function<std::optional<double>(double lo, double hi, CountMode mode)>;
const Product* pickChildSolid(const ProductList& solids, Pair doseMg, const FitFn& fit);

struct AutoPickOptions {
  const Regimen* regimen = nullptr;
  const RxPatient* patient = nullptr;
  OursFn ours;                          // default: in_stock
  std::optional<double> preferConc;     // the concentration a card assumed (mg/mL, else units/mL)
  const Product* like = nullptr;        // the product already used for the drug in a set
};
// The default product of a drug for a regimen and a patient; absent when the drug has none.
const Product* autoPickProduct(const Drug& drug, const AutoPickOptions& o = {});

}  // namespace tivra
