// Probe verb "preptext": a sheet row and a patient -> the preparation text and the given-dose text.
// preptext {"row": "A1-01", "patient": {"weightKg": 18}, "productId": "...", "shockNo": 2}
#include <stdexcept>

#include "lib/data/json.h"
#include "lib/sheet/prep_text.h"
#include "probe/sheet_json.h"

namespace tivra::probe {
namespace {

std::string preptextVerb(Context& ctx, const rapidjson::Value& arg) {
  const V2Data& v2 = probeSheet(ctx);
  auto id = json::str(json::get(arg, "row"));
  const Row* row = id ? v2.row(*id) : nullptr;
  if (!row) throw std::runtime_error("unknown row: " + id.value_or(""));
  SheetPatient patient = resolvePatient(patientInputOf(json::get(arg, "patient")), v2.growth ? &*v2.growth : nullptr);
  PrepOptions o;
  o.productId = json::str(json::get(arg, "productId"));
  PrepLine line = buildPrepLine(*row, prepPatientOf(patient), v2.productMap(), o);
  int shock = static_cast<int>(json::num(json::get(arg, "shockNo")).value_or(1));
  auto text = prepText(line);
  return "{\"prepText\":" + (text ? json::quote(*text) : std::string("null")) +
         ",\"givenText\":" + json::quote(givenText(line, shock)) + ",\"copyBlocked\":" + (line.copyBlocked ? "true" : "false") +
         ",\"patient\":" + sheetPatientJson(patient) + "}";
}

const Verb kPreptext("preptext", preptextVerb);

}  // namespace
}  // namespace tivra::probe
