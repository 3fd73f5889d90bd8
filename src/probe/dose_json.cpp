// The dose and product verbs' shared pieces (see dose_json.h).
#include "probe/dose_json.h"

#include <stdexcept>

#include "lib/data/json.h"
#include "lib/pick/forms.h"

namespace tivra::probe {

namespace {
// These helpers write a missing value as null, so the objects below keep the same keys whatever is
// set.
std::string num(const std::optional<double>& v) { return v ? json::number(*v) : "null"; }
std::string text(const std::optional<std::string>& v) { return v ? json::quote(*v) : "null"; }
std::string pair(const std::optional<Pair>& v) { return v ? pairJson(*v) : "null"; }
std::string boolean(bool b) { return b ? "true" : "false"; }
}  // namespace

DosePatient dosePatientOf(const rapidjson::Value* v) {
  DosePatient p;
  // Without a patient object the defaults are returned, with age and weight left unset, so callers
  // need no check of their own.
  if (!v) return p;
  p.ageMonths = json::num(*v, "ageMonths");
  p.weightKg = json::num(*v, "weightKg");
  p.weightUnknown = json::isTrue(*v, "weightUnknown");
  p.adult = json::isTrue(*v, "adult");
  return p;
}

// The returned reference points into drugs, so the list must outlive its use. A request without an
// id and an id that is not in the list give different errors.
const Drug& requestDrug(const std::vector<Drug>& drugs, const rapidjson::Value& arg) {
  auto id = json::str(arg, "drug");
  if (!id) throw std::runtime_error("request needs \"drug\": a drug id");
  // Iterating by reference is needed because d itself is returned; a copy would be gone when the
  // function ends.
  for (const auto& d : drugs)
    if (d.id == *id) return d;
  throw std::runtime_error("no drug " + *id);
}

// A null result means that no regimen was asked for. An id the drug does not have throws instead,
// so a mistyped id is never treated as no choice.
const Regimen* requestRegimen(const Drug& drug, const rapidjson::Value& arg) {
  auto id = json::str(arg, "regimen");
  if (!id) return nullptr;
  for (const auto& r : drug.regimens)
    if (r.id == *id) return &r;
  throw std::runtime_error("no regimen " + *id + " in " + drug.id);
}

// The key may be an item code or a product name. Both are compared for each product in turn, so
// the first product that fits either way wins. As with regimens, null means not requested and an
// unknown key throws.
const Product* requestProduct(const Drug& drug, const rapidjson::Value& arg) {
  auto key = json::str(arg, "product");
  if (!key) return nullptr;
  for (const auto& p : drug.products)
    if (p.item_seq == *key || p.name == *key) return &p;
  throw std::runtime_error("no product " + *key + " in " + drug.id);
}

// Both ends are written even when they are equal, so a single amount of 5 comes out as [5,5] and
// readers can always expect two numbers.
std::string pairJson(const Pair& p) { return "[" + json::number(p.first) + "," + json::number(p.second) + "]"; }

// Returns members without surrounding braces, so the same four can be placed inside the dose line
// and inside its "first" object.
std::string amountsJson(const ProductAmounts& a) {
  return "\"mlPerDose\":" + pair(a.mlPerDose) + ",\"mlRaw\":" + pair(a.mlRaw) + ",\"tabletsPerDose\":" +
         pair(a.tabletsPerDose) + ",\"gPerDose\":" + pair(a.gPerDose);
}

std::string doseLineJson(const DoseLine& l) {
  std::string steps = "[";
  for (size_t i = 0; i < l.steps.size(); ++i) {
    const auto& s = l.steps[i];
    // The cast to std::string after the separator is what makes this a string addition; the
    // separator alone is only a character pointer.
    steps += (i ? "," : "") + std::string("{\"label\":") + json::quote(s.label) + ",\"text\":" + json::quote(s.text) +
             ",\"value\":" + pairJson(s.value) + ",\"unit\":" + json::quote(s.unit) + ",\"kind\":" + text(s.kind) + "}";
  }
  steps += "]";
  // A separate first dose gets its own amounts and its own capped flag, independent of those of
  // the regular dose. Without one, "first" is null.
  std::string first = "null";
  if (l.first)
    first = "{\"mgPerDose\":" + pairJson(l.first->mgPerDose) + ",\"capped\":" + boolean(l.first->capped) + "," +
            amountsJson(*l.first) + "}";
  // A blocked line is written in the same full shape, with its reason in "blocked", so readers
  // should look at that member before using the amounts.
  return "{\"mgPerDose\":" + pairJson(l.mgPerDose) + ",\"timesPerDay\":" + pair(l.timesPerDay) +
         ",\"intervalH\":" + pair(l.intervalH) + ",\"capped\":" + boolean(l.capped) + ",\"capReason\":" +
         text(l.capReason) + ",\"durationDays\":" + pair(l.durationDays) + ",\"weightUsed\":" + num(l.weightUsed) +
         ",\"weightEstimated\":" + boolean(l.weightEstimated) + "," + amountsJson(l) + ",\"fixedAmount\":" +
         text(l.fixedAmount) + ",\"amountNote\":" + text(l.amountNote) + ",\"mlTotal\":" + pair(l.mlTotal) +
         ",\"overHours\":" + num(l.overHours) + ",\"bandLabel\":" + text(l.bandLabel) + ",\"timing\":" +
         text(l.timing) + ",\"repeatAfterDays\":" + num(l.repeatAfterDays) + ",\"first\":" + first +
         ",\"steps\":" + steps + ",\"blocked\":" + text(l.blocked) + "}";
}

std::string productJson(const Drug& drug, const Product* p) {
  // Accepts the null that requestProduct returns when no product was named, and writes it as JSON
  // null.
  if (!p) return "null";
  // "unit" is given only for solid oral products and for those with a strength per gram above
  // zero; for the rest it is null, and solidUnit is not called. The drug id is passed along
  // because the unit is chosen from product and drug together.
  return "{\"name\":" + json::quote(p->name) + ",\"display\":" + text(p->display) + ",\"item_seq\":" +
         json::quote(p->item_seq) + ",\"maker\":" + json::quote(p->maker) + ",\"unit\":" +
         (isSolidOral(*p) || (p->mg_per_g && *p->mg_per_g > 0) ? json::quote(solidUnit(*p, drug.id)) : "null") + ",\"insured\":" + boolean(p->insured) + "}";
}

}  // namespace tivra::probe
