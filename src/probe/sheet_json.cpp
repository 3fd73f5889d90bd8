// Shared reading and writing of the sheet verbs.
#include "probe/sheet_json.h"

#include <stdexcept>

#include "lib/data/json.h"
#include "probe/data.h"

namespace tivra::probe {

// Loads the situation-sheet data, reads a request's patient and writes a resolved patient as JSON.
// probeSheet parses once per data object, keyed by its address, and returns a reference into a
// static cache whose entries are not removed. patientInputOf copies fields without converting
// units or checking ranges, and sheetPatientJson takes values that are already resolved.
const V2Data& probeSheet(Context& ctx) {
  static std::map<const void*, std::shared_ptr<const V2Data>> cache;
  const AppData& data = probeData(ctx);
  auto& slot = cache[&data];
  // A failed read throws before the slot is filled, so it stays empty and the next call tries
  // again.
  if (!slot) {
    if (!data.v2) throw std::runtime_error("v2.json is not loaded");
    auto v2 = readV2(*data.v2);
    if (!v2) throw std::runtime_error("v2.json is malformed");
    slot = std::make_shared<const V2Data>(std::move(*v2));
  }
  return *slot;
}

PatientInput patientInputOf(const rapidjson::Value* v) {
  PatientInput in;
  // A missing or non-object patient gives the default input, not an error.
  if (!v || !v->IsObject()) return in;
  in.ageMonths = json::num(json::get(v, "ageMonths"));
  in.ageDays = json::num(json::get(v, "ageDays"));
  // An age object counts only if it has a value. Without a unit it is taken as years, so {"value":
  // 4} becomes 4 with "세".
  if (auto a = json::get(v, "age"); a && a->IsObject())
    if (auto value = json::num(*a, "value")) in.age = AgeInput{*value, json::str(*a, "unit").value_or("세")};
  in.neonateWord = json::isTrue(json::get(v, "neonateWord"));
  in.weightKg = json::num(json::get(v, "weightKg"));
  in.heightCm = json::num(json::get(v, "heightCm"));
  in.sex = json::str(json::get(v, "sex"));
  in.weightConfirmed = json::isTrue(json::get(v, "weightConfirmed"));
  return in;
}

std::string sheetPatientJson(const SheetPatient& p) {
  std::string o = "{";
  // The length test puts a comma before a member once anything follows the opening brace.
  auto add = [&](const char* k, const std::string& v) { o += (o.size() > 1 ? "," : "") + json::quote(k) + ":" + v; };
  auto num = [&](const char* k, const OptNum& v) {
    if (v) add(k, json::number(*v));
  };
  auto text = [&](const char* k, const OptText& v) {
    if (v) add(k, json::quote(*v));
  };
  num("weightKg", p.weightKg);
  add("weightSource", json::quote(p.weightSource));
  num("ageMonths", p.ageMonths);
  num("ageDays", p.ageDays);
  // Written only when true, unlike adult, neonate and weightConfirmed, which appear with either
  // value.
  if (p.neonateWord) add("neonateWord", "true");
  text("ageLabel", p.ageLabel);
  text("sex", p.sex);
  num("heightCm", p.heightCm);
  add("adult", p.adult ? "true" : "false");
  add("neonate", p.neonate ? "true" : "false");
  if (p.guard)
    add("guard", "{\"level\":" + json::quote(p.guard->level) + ",\"p3\":" + json::number(p.guard->p3) +
                     ",\"p97\":" + json::number(p.guard->p97) + ",\"redLo\":" + json::number(p.guard->redLo) +
                     ",\"redHi\":" + json::number(p.guard->redHi) + "}");
  text("estimateNote", p.estimateNote);
  add("weightGuard", json::quote(p.weightGuard));
  add("weightConfirmed", p.weightConfirmed ? "true" : "false");
  return o + "}";
}

}  // namespace tivra::probe
