// Probe verb "product": {"drug", "regimen"? or "dose"? (mg, number or [lo, hi]), "patient"?,
// "preferConc"?} -> the chosen product, the dose it was chosen for, its amounts and practical count.
#include <stdexcept>

#include "lib/calc/patient.h"
#include "lib/data/json.h"
#include "lib/pick/pick.h"
#include "lib/data/range.h"
#include "probe/data.h"
#include "probe/dose_json.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {
RxPatient rxPatientOf(const DosePatient& d) {
  RxPatient p;
  p.ageMonths = d.ageMonths;
  p.weightUnknown = d.weightUnknown;
  p.adult = d.adult;
  p.weightKg = d.weightUnknown ? std::nullopt : d.weightKg;
  if (!p.weightKg && !d.weightUnknown) {
    p.weightKg = estimateWeightKg(d.ageMonths);
    p.weightEstimated = p.weightKg.has_value();
  }
  return p;
}

Verb productVerb("product", [](Context& ctx, const rapidjson::Value& arg) {
  if (!arg.IsObject()) throw std::runtime_error("product expects {\"drug\", \"regimen\" or \"dose\", \"patient\"}");
  const Drug& drug = requestDrug(probeData(ctx).drugs, arg);
  DosePatient dp = dosePatientOf(json::get(arg, "patient"));
  RxPatient rx = rxPatientOf(dp);

  // A dose given in milligrams is chosen for as a fixed dose of that size.
  Regimen fixedDose;
  const Regimen* regimen = requestRegimen(drug, arg);
  NumRange mg = rangeOf(arg, "dose");
  if (!regimen && mg.present()) {
    fixedDose.id = "dose";
    fixedDose.mg_per_dose = mg;
    regimen = &fixedDose;
  }
  AutoPickOptions o;
  o.regimen = regimen;
  o.patient = &rx;
  o.preferConc = json::num(arg, "preferConc");
  const Product* p = autoPickProduct(drug, o);

  std::optional<DoseLine> line;
  if (regimen) line = computeDrugDose(drug, *regimen, dp, p);
  std::string count = "null";
  if (p && line && !line->blocked && line->mgPerDose.second > 0 && isSolidOral(*p))
    if (auto t = practicalTabs(line->mgPerDose.first / *p->unit_mg, line->mgPerDose.second / *p->unit_mg, countMode(*p)))
      count = json::number(*t);
  std::string out = "{\"product\":" + productJson(drug, p) + ",\"count\":" + count;
  if (line) out += ",\"mgPerDose\":" + pairJson(line->mgPerDose) + "," + amountsJson(*line) + ",\"blocked\":" +
                   (line->blocked ? json::quote(*line->blocked) : "null");
  return out + "}";
});
}  // namespace
}  // namespace tivra::probe
