// Probe verb "route": a typed text and the remaining patient -> the sheet route with its rows and
// the resolved patient. The remaining patient's words join a text that has none of its own.
// route {"text": "경련", "patient": {"ageMonths": 48, "weightKg": 16}}
#include <stdexcept>

#include "lib/data/json.h"
#include "lib/sheet/situations.h"
#include "probe/sheet_json.h"

namespace tivra::probe {
namespace {

std::string idList(const SheetRows& rows) {
  std::string o = "[";
  for (size_t i = 0; i < rows.size(); ++i) o += (i ? "," : "") + json::quote(rows[i]->id);
  return o + "]";
}

// Routes the text first and then writes members according to the route's kind. The order block is
// tested separately from the kind, so it can accompany other members.
std::string routeVerb(Context& ctx, const rapidjson::Value& arg) {
  auto text = json::str(json::get(arg, "text"));
  if (!text) throw std::runtime_error("route expects {\"text\", \"patient\"?}");
  const V2Data& v2 = probeSheet(ctx);
  SheetRows rows;
  // Rows that are not shown are dropped here once, so the routing, the situation lists and the
  // order match below all work on the same set.
  for (const Row* r : v2.rows())
    if (r->shown()) rows.push_back(r);
  ProductMap products = v2.productMap();

  PatientInput stored = patientInputOf(json::get(arg, "patient"));
  std::string q = *text;
  std::string extra = patientWords(textPatientOf(stored));
  // The stored patient is added whole or not at all: once the text has patient details of its own,
  // none of the stored ones are mixed in. For "경련" with a stored age and weight, q becomes the
  // text, a space and the patient's words, and the answer's "query" shows that joined form.
  if (!hasPatient(parsePatientWords(q).pt) && !extra.empty()) q += " " + extra;

  auto route = route2(q, rows, products);
  std::string o = "{\"query\":" + json::quote(q);
  // A text that leads nowhere is answered with a null route and without a patient, not with an
  // error.
  if (!route) return o + ",\"route\":null}";
  PatientInput in = inputOf(route->pt);
  // The patient is rebuilt from the words in the routed text, so the confirmation has to be
  // carried over from the request by hand.
  in.weightConfirmed = stored.weightConfirmed;
  SheetPatient patient = resolvePatient(in, v2.growth ? &*v2.growth : nullptr);
  o += ",\"kind\":" + json::quote(route->kind);
  if (route->kind == "score") o += ",\"q\":" + json::quote(route->q);
  if (route->situation) {
    o += ",\"situation\":{\"id\":" + json::quote(route->situation->id) + ",\"title\":" + json::quote(route->situation->title) + "}";
    o += ",\"rows\":" + idList(rowsOf(*route->situation, rows, &patient));
  }
  if (route->kind == "drug") {
    // Narrows the drug's rows to those that fit the resolved patient, so the list can be empty
    // although the drug was found.
    SheetRows fit;
    for (const Row* r : route->rows)
      if (rowFits(*r, patient)) fit.push_back(r);
    o += ",\"drug\":" + json::quote(route->drug) + ",\"rows\":" + idList(fit);
  }
  if (route->kind == "list") {
    o += ",\"situations\":[";
    auto list = visibleSituations(patient, rows);
    for (size_t i = 0; i < list.size(); ++i) o += (i ? "," : "") + json::quote(list[i]->id);
    o += "]";
  }
  if (route->order) {
    const Order& ord = *route->order;
    o += ",\"order\":{\"drugText\":" + json::quote(ord.drugText) + ",\"dose\":" + json::number(ord.dose) +
         ",\"unit\":" + json::quote(ord.unit) + ",\"perKg\":" + (ord.perKg ? "true" : "false");
    if (ord.route) o += ",\"route\":" + json::quote(*ord.route);
    if (ord.weightKg) o += ",\"weightKg\":" + json::number(*ord.weightKg);
    o += "}";
    // The order is matched only against rows that fit the patient, whatever the route's kind.
    // Without a match "orderRow" is left out, while the order itself is still reported.
    SheetRows fit;
    for (const Row* r : rows)
      if (rowFits(*r, patient)) fit.push_back(r);
    if (auto row = rowForOrder(ord, fit, products, DRUG_ALIASES)) o += ",\"orderRow\":" + json::quote(row->id);
  }
  return o + ",\"patient\":" + sheetPatientJson(patient) + "}";
}

const Verb kRoute("route", routeVerb);

}  // namespace
}  // namespace tivra::probe
