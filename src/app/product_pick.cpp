// The product a screen shows (see product_pick.h).
#include "app/product_pick.h"

#include <algorithm>

#include "lib/pick/brands.h"
#include "lib/pick/childform.h"
#include "lib/pick/choose.h"
#include "lib/pick/counts.h"
#include "lib/pick/forms.h"
#include "lib/prodml/prodml.h"

namespace tivra {

namespace {
// Null means the regimen sets no family, or names one that the drug does not list; inFamily then
// lets every product through.
const Family* familyOf(const Drug& drug, const Regimen* r) {
  if (!r || !r->family) return nullptr;
  for (auto& f : drug.families)
    if (f.id == *r->family) return &f;
  return nullptr;
}
bool inFamily(const Family* f, const Product& p) {
  return !f || std::find(f->item_seqs.begin(), f->item_seqs.end(), p.item_seq) != f->item_seqs.end();
}
bool hasDose(const Regimen* r) {
  return r && (r->mg_per_dose.present() || r->mg_per_kg_dose.present() || r->mg_per_kg_day.present() || !r->age_bands.empty());
}
// Without a dosage text callback, isNoSplit is asked with no text and has only the product and the
// drug id to go on.
bool noSplit(const PickCtx& c, const Drug& drug, const Product& p) {
  return isNoSplit(p, c.udText ? c.udText(p) : std::nullopt, drug.id);
}
}  // namespace

// The result points into drug.products, so it is valid only as long as the drug record is. An
// empty stored value matches nothing.
const Product* productNamed(const Drug& drug, const std::string& value) {
  if (value.empty()) return nullptr;
  for (auto& p : drug.products)
    if ((!p.item_seq.empty() && p.item_seq == value) || p.name == value) return &p;
  return nullptr;
}

// A stored value that no longer names one of the drug's products is passed over, so a stale page
// choice falls through to the remembered one, and a stale remembered one to null.
const Product* explicitProduct(const PickCtx& c, const Drug& drug) {
  if (c.choice)
    if (auto it = c.choice->find(drug.id); it != c.choice->end())
      if (const Product* p = productNamed(drug, it->second)) return p;
  if (c.lastPick)
    for (auto& [id, seq] : *c.lastPick)
      if (id == drug.id)
        if (const Product* p = productNamed(drug, seq)) return p;
  return nullptr;
}

const Product* pickProduct(const PickCtx& c, const Drug& drug, std::optional<double> preferConc, const Regimen* regimen,
                           const RxPatient& patient, const Product* like) {
  if (drug.products.empty()) return nullptr;
  const Family* fam = familyOf(drug, regimen);
  // autoFull passes on the preferred concentration and the product to resemble. autoPlain leaves
  // both out and serves the cases where the explicit choice conflicts with the regimen.
  auto autoFull = [&] {
    AutoPickOptions o;
    o.regimen = regimen;
    o.patient = &patient;
    o.preferConc = preferConc;
    o.like = like;
    return autoPickProduct(drug, o);
  };
  auto autoPlain = [&] {
    AutoPickOptions o;
    o.regimen = regimen;
    o.patient = &patient;
    return autoPickProduct(drug, o);
  };
  const Product* ex = explicitProduct(c, drug);
  auto choose = [&]() -> const Product* {
    // A child gets the same brand's liquid, unless the tablet was chosen on this very screen.
    bool pickedHere = false;
    // The tablet counts as chosen here only if its stored number equals the current openSeq; a
    // choice from an earlier screen can still be swapped for a liquid.
    if (ex && c.pickedFor)
      if (auto it = c.pickedFor->find(drug.id); it != c.pickedFor->end()) pickedHere = it->second == c.openSeq;
    if (ex && !isMlLiquid(*ex) && !pickedHere && childWantsLiquid(drug, patient)) {
      // The pool is narrowed by the regimen's product preference and then by its family before the
      // same brand is looked for, so a brand's liquid outside the family is not offered.
      ProductList pool = preferredProducts(allProducts(drug), regimen && regimen->product_prefer ? &*regimen->product_prefer : nullptr);
      if (fam) pool.erase(std::remove_if(pool.begin(), pool.end(), [&](const Product* p) { return !inFamily(fam, *p); }), pool.end());
      const Product* liquid = sameBrandLiquid(pool, *ex);
      if (!liquid) liquid = autoFull();
      // The automatic choice may itself be no liquid; then nothing is swapped and the checks below
      // still run on the explicit product.
      if (liquid && isMlLiquid(*liquid)) {
        if (c.notes) c.notes->liquidSkipped[drug.id] = ex;
        return liquid;
      }
    }
    if (ex && !inFamily(fam, *ex)) return autoPlain();
    if (ex && regimen && regimen->product_prefer && regimen->product_prefer->ratio && clavRatio(*ex) != regimen->product_prefer->ratio)
      return autoPlain();
    // The dose range is turned into a count of units: 1000 mg with a 250 mg tablet gives 4 to 4.
    // No practical count, or one above 3, starts the search for another strength, with the chosen
    // product's family ahead.
    if (ex && regimen && regimen->mg_per_dose.present() && isSolidOral(*ex) && ex->unit_mg && *ex->unit_mg > 0) {
      double lo = *regimen->mg_per_dose.lo, hi = *regimen->mg_per_dose.hi;
      auto count = practicalTabs(lo / *ex->unit_mg, hi / *ex->unit_mg, countMode(*ex));
      if (!count || *count > 3) {
        const Product* alt = pickSolidForDose(familyFirst(allProducts(drug), ex), {lo, hi});
        if (alt && alt != ex) {
          if (count && c.notes) c.notes->strengthNote.insert(drug.id);
          return alt;
        }
        // With no practical count the automatic choice takes over. A count above 3 without a
        // better strength keeps the chosen product, which still has to pass the checks below.
        if (!count) return autoFull();
      }
    }
    // A product without any strength figure cannot be used to work out a dose, so it gives way
    // when the regimen has a dose and the automatic choice does carry a strength.
    if (ex && !ex->unit_mg && !ex->mg_per_ml && !ex->mg_per_g && !ex->units_per_ml && hasDose(regimen)) {
      const Product* a = autoFull();
      if (a && a != ex && (a->mg_per_ml || a->unit_mg)) {
        if (c.notes) c.notes->concNote.insert(drug.id);
        return a;
      }
    }
    if (ex && formFitsAge(*ex, patient.ageMonths)) return ex;
    if (ex && c.notes) c.notes->ageSkipped[drug.id] = ex;
    return autoFull();
  };
  const Product* p = choose();
  // A bag that must be used whole stays only when whole bags make the dose.
  if (p && regimen && regimen->mg_per_kg_dose.present() && patient.weightKg && noSplit(c, drug, *p)) {
    // The cap applies to both ends: 15 to 20 mg/kg at 20 kg is 300 to 400 mg, and a 350 mg maximum
    // makes it 300 to 350.
    double a = *regimen->mg_per_kg_dose.lo * *patient.weightKg, b = *regimen->mg_per_kg_dose.hi * *patient.weightKg;
    if (regimen->max_mg_per_dose) a = std::min(a, *regimen->max_mg_per_dose), b = std::min(b, *regimen->max_mg_per_dose);
    if (!wholeFits(*p, {a, b})) {
      // An insured splittable product with a concentration wins at once; otherwise the first
      // uninsured one is used. If there is neither, the whole bag stays.
      const Product* first = nullptr;
      for (auto& q : drug.products)
        if (q.mg_per_ml && !noSplit(c, drug, q)) {
          if (q.insured) return &q;
          if (!first) first = &q;
        }
      if (first) return first;
    }
  }
  return p;
}

}  // namespace tivra
