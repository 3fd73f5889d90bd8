// Probe verb "dose": {"drug", "regimen", "patient"?, "product"?} -> the full dose line as JSON.
#include <stdexcept>

#include "lib/data/json.h"
#include "probe/data.h"
#include "probe/dose_json.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {
Verb doseVerb("dose", [](Context& ctx, const rapidjson::Value& arg) {
  if (!arg.IsObject()) throw std::runtime_error("dose expects {\"drug\", \"regimen\", \"patient\"}");
  const Drug& drug = requestDrug(probeData(ctx).drugs, arg);
  const Regimen* regimen = requestRegimen(drug, arg);
  if (!regimen) throw std::runtime_error("dose needs \"regimen\"");
  DoseLine line = computeDrugDose(drug, *regimen, dosePatientOf(json::get(arg, "patient")), requestProduct(drug, arg));
  return doseLineJson(line);
});
}  // namespace
}  // namespace tivra::probe
