// The product to give (see choose.h).
#include "lib/pick/choose.h"

#include <algorithm>
#include <cmath>

#include "lib/calc/dose.h"
#include "lib/calc/patient.h"
#include "lib/calc/regimen.h"
#include "lib/pick/childform.h"
#include "lib/pick/names.h"
#include "lib/text/regex.h"

namespace tivra {

namespace {
bool positive(const std::optional<double>& v) { return v && *v > 0; }
bool inStock(const Product& p) { return p.in_stock; }
// Returns a reference, so the caller's function must live as long as it is used; the static
// default avoids a reference to a temporary.
const OursFn& oursOr(const OursFn& ours) {
  static const OursFn byStock = inStock;
  return ours ? ours : byStock;
}

using Key = std::vector<double>;
// Small counts (1, 2 or ½) rank stock and insurance first; larger counts rank the count first.
Key rankKey(int grade, bool ours, bool insured, std::initializer_list<double> tail) {
  // Keys compare element by element and the smaller wins. The leading 0 or 1 puts any count of
  // grade 0 to 2 ahead of all others. A half tablet in stock and insured, {0,0,0,2}, beats one
  // tablet insured but not in stock, {0,1,0,0}; three tablets in stock, {1,3,0,0}, lose to both.
  Key k = grade <= 2 ? Key{0, ours ? 0.0 : 1.0, insured ? 0.0 : 1.0, double(grade)}
                     : Key{1, double(grade), ours ? 0.0 : 1.0, insured ? 0.0 : 1.0};
  k.insert(k.end(), tail);
  return k;
}

// For `single` only one unit passes; `whole` refuses ½, 1½ and 2½.
bool countAllowed(double count, CountMode mode) {
  if (mode == CountMode::single) return count == 1;
  if (mode == CountMode::whole) return std::floor(count) == count;
  return true;
}
}  // namespace

// The list holds pointers into the drug's products, so the drug must outlive it and its products
// must not be moved.
ProductList allProducts(const Drug& d) {
  ProductList out;
  out.reserve(d.products.size());
  for (const auto& p : d.products) out.push_back(&p);
  return out;
}

ProductList preferredProducts(const ProductList& products, const ProductPrefer* prefer) {
  if (!prefer) return products;
  ProductList list = products;
  if (prefer->ratio) {
    ProductList kept;
    // A product whose ratio cannot be told is dropped as well, since an absent value equals no
    // ratio.
    for (const Product* p : list)
      if (clavRatio(*p) == *prefer->ratio) kept.push_back(p);
    list = std::move(kept);  // may be empty: the prescription then names the missing product
  }
  if (!prefer->min_mg_per_ml && !prefer->max_mg_per_ml && !prefer->name_re) return list;
  std::optional<JsRegex> re;
  if (prefer->name_re) {
    re = JsRegex::compile(*prefer->name_re, "i");
    if (!re) return list;  // an invalid pattern is ignored
  }
  ProductList kept;
  for (const Product* p : list) {
    // A product without mg/mL fails either bound, so solids drop out as soon as a bound is set.
    if (prefer->min_mg_per_ml && !(p->mg_per_ml && *p->mg_per_ml >= *prefer->min_mg_per_ml)) continue;
    if (prefer->max_mg_per_ml && !(p->mg_per_ml && *p->mg_per_ml <= *prefer->max_mg_per_ml)) continue;
    if (re && !re->test(p->name) && !(p->display && re->test(*p->display))) continue;
    kept.push_back(p);
  }
  return kept.empty() ? list : kept;
}

ProductList familyFirst(const ProductList& products, const Product* like) {
  if (!like) return products;
  ProductList fam, rest;
  // Each product goes to exactly one part in its original order; nothing is filtered out, only
  // moved.
  for (const Product* p : products) (sameFamily(*p, *like) ? fam : rest).push_back(p);
  if (fam.empty() || rest.empty()) return products;
  fam.insert(fam.end(), rest.begin(), rest.end());
  return fam;
}

namespace {
// The counted product with the smallest ranking key; keyOf gives none for a product that cannot serve.
template <class KeyOf>
const Product* bestCounted(const ProductList& products, KeyOf keyOf) {
  const Product* best = nullptr;
  Key bestKey;
  for (size_t i = 0; i < products.size(); ++i) {
    const Product& p = *products[i];
    // This check lets the keyOf functions read unit_mg and divide by it: a solid has a positive
    // one.
    if (!isSolidOral(p)) continue;
    std::optional<Key> k = keyOf(p, double(i));
    // The strict comparison keeps the earlier product on equal keys. The callers also end their
    // keys with the index, so the list order settles ties.
    if (k && (!best || *k < bestKey)) best = &p, bestKey = std::move(*k);
  }
  return best;
}
}  // namespace

const Product* pickBySolidStrength(const ProductList& products, double dose, const OursFn& oursFn) {
  if (!(dose > 0)) return nullptr;
  const OursFn& ours = oursOr(oursFn);
  return bestCounted(products, [&](const Product& p, double index) -> std::optional<Key> {
    CountMode mode = countMode(p);
    // Counts are tried from the simplest, and the first within 2 % decides the grade. For 75 mg, a
    // 75 mg capsule matches at one unit (grade 0) and a 30 mg tablet at 2½ (grade 6); a 30 mg
    // capsule cannot be halved and gives no key.
    for (size_t g = 0; g < gradeOrder().size(); ++g) {
      double count = gradeOrder()[g];
      if (countAllowed(count, mode) && std::fabs(*p.unit_mg * count - dose) / dose < 0.02)
        return rankKey(int(g), ours(p), p.insured, {index});
    }
    return std::nullopt;
  });
}

const Product* pickSolidForDose(const ProductList& products, Pair dose, const OursFn& oursFn) {
  double lo = dose.first, hi = dose.second;
  // Written as a negation so that a NaN bound is refused too.
  if (!(hi > 0)) return nullptr;
  const OursFn& ours = oursOr(oursFn);
  return bestCounted(products, [&](const Product& p, double index) -> std::optional<Key> {
    double u = *p.unit_mg;
    std::optional<double> t;
    int grade = NO_GRADE;
    // Several counts may fit, and the one of the lowest grade is kept rather than the one nearest
    // the middle: 500 to 1000 mg with 500 mg tablets allows 1, 1½ and 2, and 1 is taken. A quarter
    // has NO_GRADE, so it can never be below the starting grade.
    for (double c : tabCandidates(lo / u, hi / u, countMode(p))) {
      int g = countGrade(c);
      if (g < grade) grade = g, t = c;
    }
    if (!t) return std::nullopt;  // usable only in quarters, or no practical count
    double got = *t * u;
    // The relative distance outside the range, 0 inside it: 90 mg for a dose of 100 mg gives 0.1.
    double dev = got < lo ? (lo - got) / lo : got > hi ? (got - hi) / hi : 0;
    // After count, stock and insurance, an ordinary product precedes a sustained-release one, and
    // only then does the closeness of the amount count.
    return rankKey(grade, ours(p), p.insured, {isSustainedRelease(p) ? 1.0 : 0.0, dev, index});
  });
}

const Product* pickChildSolid(const ProductList& solids, Pair dose, const FitFn& fit) {
  auto [lo, hi] = dose;
  if (!(hi > 0)) return nullptr;
  const Product* best = nullptr;
  double bestScore = 0;
  for (const Product* p : solids) {
    if (!isSolidOral(*p)) continue;
    double u = *p->unit_mg;
    auto t = fit(lo / u, hi / u, countMode(*p));
    // Products needing more than six units are skipped, not ranked last, so the result may be null
    // even when solids exist.
    if (!t || *t > CHILD_MAX_TABS || !(*t > 0)) continue;
    // A half scores 0.83: worse than two units (0.69), better than three (1.10).
    double score = *t >= 1 ? std::log(*t) : -1.2 * std::log(*t);
    // One unit scores 0, the best possible; a quarter scores 1.66, between five units (1.61) and
    // six (1.79). The margin lets rounding noise count as a tie, which the earlier product wins.
    if (!best || score < bestScore - 1e-9) best = p, bestScore = score;
  }
  return best;
}

namespace {
// Zero means no known concentration, and the caller skips such products. When both are known,
// mg/mL is used and units/mL ignored.
double concOf(const Product& p) {
  if (positive(p.mg_per_ml)) return *p.mg_per_ml;
  if (positive(p.units_per_ml)) return *p.units_per_ml;
  return 0;
}

const Product* familyPick(const Drug& drug, const Family& fam, const OursFn& ours) {
  ProductList list;
  // The list follows the order of the family's item numbers, not of the drug's products, so that
  // order decides among equals in the three steps below.
  for (const auto& seq : fam.item_seqs)
    for (const auto& p : drug.products)
      if (p.item_seq == seq) {
        list.push_back(&p);
        break;
      }
  for (const Product* p : list)
    if (ours(*p)) return p;
  for (const Product* p : list)
    if (p->insured) return p;
  return list.empty() ? nullptr : list.front();
}

template <class Pred>
const Product* firstOf(const ProductList& list, Pred pred) {
  for (const Product* p : list)
    if (pred(*p)) return p;
  return nullptr;
}

// A child's product: a liquid, granules, then the solid with the fewest units.
const Product* childPick(const ProductList& pool, const RxPatient& pt, const std::optional<Pair>& dose,
                         const OursFn& ours) {
  auto liquid = [](const Product& p) { return positive(p.mg_per_ml); };
  auto granule = [](const Product& p) { return positive(p.mg_per_g); };
  // Form outranks insurance: an uninsured liquid comes before insured granules. Only mg/mL counts
  // as a liquid here, unlike in isMlLiquid, which also takes units/mL.
  if (auto p = firstOf(pool, [&](const Product& q) { return q.insured && liquid(q); })) return p;
  if (auto p = firstOf(pool, liquid)) return p;
  if (auto p = firstOf(pool, [&](const Product& q) { return q.insured && granule(q); })) return p;
  if (auto p = firstOf(pool, granule)) return p;

  bool underSr = pt.ageMonths && *pt.ageMonths < SR_MIN_MONTHS;
  ProductList insuredSolids;
  for (const Product* p : pool)
    if (p->insured && isSolidOral(*p)) insuredSolids.push_back(p);
  // Sorting by strength makes the weakest solid win equal scores in pickChildSolid and become the
  // last resort at the end.
  std::stable_sort(insuredSolids.begin(), insuredSolids.end(),
                   [](const Product* a, const Product* b) { return *a->unit_mg < *b->unit_mg; });
  ProductList solids;
  for (const Product* p : insuredSolids)
    if (formFitsAge(*p, pt.ageMonths)) solids.push_back(p);
  // Reached only when no insured solid fits the age; the age rule for swallowing is then waived.
  if (solids.empty())
    // They will be ground by the pharmacy, which a sustained-release product does not allow.
    for (const Product* p : insuredSolids)
      if (!(underSr && isSustainedRelease(*p))) solids.push_back(p);
  // Without a dose no count can be judged, so the choice passes to stock and then to the weakest
  // solid.
  if (dose)
    if (auto p = pickChildSolid(solids, *dose, practicalTabs)) return p;
  if (auto p = firstOf(pool, [&](const Product& q) { return ours(q) && formFitsAge(q, pt.ageMonths); })) return p;
  if (underSr)
    if (auto p = firstOf(pool, [&](const Product& q) { return ours(q) && !isSustainedRelease(q); })) return p;
  // Null sends autoPickProduct on to its general fallbacks, which end with the first of the pool.
  return solids.empty() ? nullptr : solids.front();
}
}  // namespace

const Product* autoPickProduct(const Drug& drug, const AutoPickOptions& o) {
  if (drug.products.empty()) return nullptr;
  const OursFn& ours = oursOr(o.ours);
  static const RxPatient nobody;
  const RxPatient& pt = o.patient ? *o.patient : nobody;
  bool injectable = isInjectableId(drug.id);

  // A family named by the regimen decides alone: even a null from familyPick is returned. An id
  // the drug does not list falls through to the ordinary choice.
  if (o.regimen && o.regimen->family)
    for (const auto& fam : drug.families)
      if (fam.id == *o.regimen->family) return familyPick(drug, fam, ours);

  // The maintenance dose: a titration's first step, never the first dose.
  std::optional<Regimen> stepped;
  if (o.regimen && !o.regimen->titration.empty())
    stepped = titrationRegimen(*o.regimen, o.regimen->titration.front(), true);
  // `reg` may point into `stepped`, which is therefore declared outside the block and must stay
  // unchanged from here on.
  const Regimen* reg = stepped ? &*stepped : o.regimen;

  // The conditions filter first and the liked family then only reorders what is left, so `like`
  // cannot bring back a product the regimen excluded.
  ProductList base = familyFirst(
      preferredProducts(allProducts(drug), reg && reg->product_prefer ? &*reg->product_prefer : nullptr), o.like);
  if (injectable) {
    ProductList bolusOk;
    for (const Product* p : base)
      if (!p->no_bolus) bolusOk.push_back(p);
    // If every product is marked no_bolus the list stays as it was, so the mark alone never leaves
    // the drug without a product.
    if (!bolusOk.empty()) base = std::move(bolusOk);
  }

  bool child = isChildPatient(pt.ageMonths, pt.weightKg);
  std::optional<Pair> dose;
  if (reg) {
    DosePatient dp;
    dp.ageMonths = pt.ageMonths;
    dp.weightKg = pt.weightEstimated ? std::nullopt : pt.weightKg;  // the core makes its own estimate
    dp.adult = pt.adult;
    DoseLine line = computeDrugDose(drug, *reg, dp);
    // A blocked line or a zero amount leaves `dose` empty, which skips the steps below that need
    // one.
    if (!line.blocked && line.mgPerDose.second > 0) dose = line.mgPerDose;
  }

  if (reg && reg->mg_per_dose.present() && !child) {
    // An injectable with a stock liquid skips the strength search, which sees only products with
    // unit_mg and would pass over that liquid. The stock step further down can then find it.
    bool stockLiquid = injectable && firstOf(base, [&](const Product& p) { return ours(p) && isMlLiquid(p); });
    if (!stockLiquid)
      if (auto p = pickBySolidStrength(base, *reg->mg_per_dose.lo, ours)) return p;
  }
  // The range version for doses that must be computed. When no strength gives a usable count, the
  // choice goes on below.
  if (reg && !reg->mg_per_dose.present() && !injectable && !child && dose)
    if (auto p = pickSolidForDose(base, *dose, ours)) return p;

  ProductList pool;
  if (o.preferConc && *o.preferConc > 0)
    for (const Product* p : base) {
      double c = concOf(*p);
      // Within 2 % of the assumed value: 50 accepts 49 to 51. If nothing matches, the whole base
      // list is used, so this is a preference and not a condition.
      if (c > 0 && std::fabs(c - *o.preferConc) <= 0.02 * *o.preferConc) pool.push_back(p);
    }
  if (pool.empty()) pool = base;
  if (pool.empty()) return nullptr;

  bool oral = isOralDrug(drug);
  // Weight or age alone is enough, while the adult flag counts only for oral drugs. `kid` is the
  // opposite for non-injectables, so it also covers a patient with none of these known; `child`
  // above comes from a separate rule.
  bool adultLike = (pt.weightKg && *pt.weightKg >= ADULT_KG) || (pt.ageMonths && *pt.ageMonths >= ADULT_MONTHS) ||
                   (pt.adult && oral);
  bool kid = !injectable && !adultLike;

  // Rejects a stock solid for a kid when the dose has no practical count of it; without a dose or
  // for other forms there is nothing to check.
  auto practical = [&](const Product& p) {
    if (!kid || !dose || !isSolidOral(p)) return true;
    return practicalTabs(dose->first / *p.unit_mg, dose->second / *p.unit_mg, countMode(p)).has_value();
  };
  // The first match in pool order wins, so the earlier reordering by family takes effect here.
  if (auto p = firstOf(pool, [&](const Product& q) {
        return ours(q) && (!kid || formFitsAge(q, pt.ageMonths)) && practical(q);
      }))
    return p;
  if (kid)
    if (auto p = childPick(pool, pt, dose, ours)) return p;
  if (adultLike && oral) {
    // A tablet rather than 40 mL of syrup; with a known dose, one whose count is practical (a child
    // of 40 kg on a banded 75 mg dose gets the 75 mg capsule, not 2½ capsules of 30 mg).
    ProductList insuredSolids;
    for (const Product* p : pool)
      if (p->insured && isSolidOral(*p)) insuredSolids.push_back(p);
    if (dose)
      if (auto p = pickSolidForDose(insuredSolids, *dose, ours)) return p;
    if (!insuredSolids.empty()) return insuredSolids.front();
  }
  // The pool was checked to be non-empty above, so the last line always has a product to return.
  if (auto p = firstOf(pool, [](const Product& q) { return q.insured; })) return p;
  return pool.front();
}

}  // namespace tivra
