// Probe verb "prep": a sheet row id, a patient and the chosen options -> the preparation line as JSON.
// prep {"row": "A1-01", "patient": {"weightKg": 18}, "productId": "...", "mixId": "...",
//       "order": {"perKg": 0.1, "unit": "mg"}, "hospitalProducts": [...], "defibSteps": [...], "deadSpaceMl": 0.1}
#include <stdexcept>

#include "lib/data/json.h"
#include "lib/sheet/sheet_data.h"
#include "probe/data.h"
#include "probe/formula_json.h"

namespace tivra::probe {
namespace {


// Without a patient object the defaults of PrepPatient stand. Text fields with a default, such as
// weightSource, are overwritten only when the request gives a string.
PrepPatient patientOf(const rapidjson::Value* v) {
  PrepPatient p;
  if (!v) return p;
  p.weightKg = json::num(json::get(v, "weightKg"));
  if (auto s = json::str(json::get(v, "weightSource"))) p.weightSource = *s;
  p.ageMonths = json::num(json::get(v, "ageMonths"));
  // adult is set only from a real boolean, so a missing member or the string "true" leaves the
  // default as it was.
  if (auto a = json::get(v, "adult"); a && a->IsBool()) p.adult = a->GetBool();
  p.neonate = json::isTrue(json::get(v, "neonate"));
  if (auto g = json::str(json::get(v, "weightGuard"))) p.weightGuard = *g;
  p.weightConfirmed = json::isTrue(json::get(v, "weightConfirmed"));
  p.heightCm = json::num(json::get(v, "heightCm"));
  p.sex = json::str(json::get(v, "sex"));
  return p;
}

// Reads the sheet data anew on each request. row points into v2, and the built line refers to
// products by pointer, so v2 has to live until prepLineJson has returned its text.
std::string prepVerb(Context& ctx, const rapidjson::Value& arg) {
  const AppData& data = probeData(ctx);
  if (!data.v2) throw std::runtime_error("v2.json is not loaded");
  auto v2 = readV2(*data.v2);
  if (!v2) throw std::runtime_error("v2.json is malformed");
  auto id = json::str(json::get(arg, "row"));
  // A request without "row" takes the same path as an unknown id and throws, with an empty id in
  // the message.
  const Row* row = id ? v2->row(*id) : nullptr;
  if (!row) throw std::runtime_error("unknown row: " + id.value_or(""));
  PrepOptions o;
  o.productId = json::str(json::get(arg, "productId"));
  o.mixId = json::str(json::get(arg, "mixId"));
  o.hospitalProducts = json::strList(json::get(arg, "hospitalProducts"));
  o.defibSteps = numberList(json::get(arg, "defibSteps"));
  o.deadSpaceMl = json::num(json::get(arg, "deadSpaceMl"));
  // An order that is not an object is ignored; inside one, a missing unit becomes an empty string
  // while perKg and fixed stay absent.
  if (auto ord = json::get(arg, "order"); ord && ord->IsObject())
    o.order = PrepOrder{json::num(*ord, "perKg"), json::num(*ord, "fixed"), json::str(*ord, "unit").value_or("")};
  return prepLineJson(buildPrepLine(*row, patientOf(json::get(arg, "patient")), v2->productMap(), o));
}

const Verb kPrep("prep", prepVerb);

}  // namespace
}  // namespace tivra::probe
