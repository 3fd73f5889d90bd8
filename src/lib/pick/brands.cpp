// Representative brands of one strength (see brands.h).
#include "lib/pick/brands.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "lib/pick/forms.h"
#include "lib/pick/names.h"

namespace tivra {

namespace {
bool positive(const std::optional<double>& v) { return v && *v > 0; }
// The tolerance is 0.5 % of the larger value, so 100 and 100.5 match (0.5 against 0.5025) and 100
// and 101 do not.
bool near(double a, double b) { return std::fabs(a - b) <= 0.005 * std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

bool sameStrength(const Product& a, const Product& b) {
  if (positive(a.mg_per_ml) && positive(b.mg_per_ml))
    return near(*a.mg_per_ml, *b.mg_per_ml) && positive(a.mg_per_g) == positive(b.mg_per_g);
  if (positive(a.mg_per_g) && positive(b.mg_per_g)) return near(*a.mg_per_g, *b.mg_per_g);
  if (isSolidOral(a) && isSolidOral(b)) return near(*a.unit_mg, *b.unit_mg);
  return false;
}

TopBrands topBrands(const ProductList& products, const Product& chosen, size_t n, const OursFn& oursFn) {
  auto ours = [&](const Product& p) { return oursFn ? oursFn(p) : p.in_stock; };
  // The chosen product goes in first and the sort below starts after it, so it heads the list
  // whatever its stock or insurance.
  ProductList pool{&chosen};
  for (const Product* p : products)
    if (p != &chosen && sameStrength(*p, chosen)) pool.push_back(p);
  std::stable_sort(pool.begin() + 1, pool.end(), [&](const Product* a, const Product* b) {
    if (ours(*a) != ours(*b)) return ours(*a);
    if (a->insured != b->insured) return a->insured;
    int ya = approvalYear(a->item_seq), yb = approvalYear(b->item_seq);
    if (ya != yb) return ya < yb;
    return productDisplayName(*a) < productDisplayName(*b);
  });
  TopBrands out;
  std::set<std::string> seen;
  size_t brands = 0;
  for (const Product* p : pool) {
    std::string stem = brandStem(*p);
    // A product without a stem is keyed by its full name; otherwise all such products would count
    // as one brand.
    if (stem.empty()) stem = p->name;
    if (!seen.insert(stem).second) continue;
    // Counting goes on past n so that `more` can be derived; the chosen product takes one of the n
    // places. With n = 5 and 7 brands, 5 are listed and more is 2.
    if (brands++ < n) out.list.push_back(p);
  }
  out.more = brands > n ? brands - n : 0;
  return out;
}

}  // namespace tivra
