// Representative brands of one strength: the chosen product and up to n others of the same
// strength, one per brand, in the order a doctor would look for them.
#pragma once
#include <vector>

#include "lib/pick/choose.h"

namespace tivra {

// Both liquids of equal mg/mL (within 0.5 %, and both with or both without mg/g); else equal mg/g;
// else both counted with equal unit_mg.
bool sameStrength(const Product& a, const Product& b);

struct TopBrands {
  ProductList list;
  size_t more = 0;  // further brands not listed
};
TopBrands topBrands(const ProductList& products, const Product& chosen, size_t n = 5, const OursFn& ours = {});

}  // namespace tivra
