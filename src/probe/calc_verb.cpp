// Probe verb "calc": a formula name and its inputs -> the formula's result as JSON.
// calc {"formula": "infusion", "dose": 5, "unit": "mcg/kg/min", "weightKg": 70, "drugAmount": 200, "totalMl": 50}
// Formulas: weightRow (card + row index, or a whole weightDose record), infusion, rateToMlh, infusionRate, infusionDoseFromRate,
// maintenance, bolus, kcl, burn, bodyWeight, dosingWeight, airway, neonatalEtt, pedsEnergy, shock,
// minutesAtMaxRate, cockcroftGault.
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "lib/calc/airway.h"
#include "lib/calc/energy.h"
#include "lib/calc/fluids.h"
#include "lib/calc/rates.h"
#include "lib/data/json.h"
#include "probe/data.h"
#include "probe/formula_json.h"

namespace tivra::probe {
namespace {

using V = rapidjson::Value;

// Passes absence on as an empty optional, so each formula below decides whether a missing input
// stops it (need), gets a default (value_or) or goes through empty.
std::optional<double> num(const V& a, const char* k) { return json::num(json::get(a, k)); }
// For inputs a formula cannot run without. The error names the key, so the caller sees which
// number to add.
double need(const V& a, const char* k) {
  auto n = num(a, k);
  if (!n) throw std::runtime_error(std::string("missing number: ") + k);
  return *n;
}
// A missing text becomes an empty string, so an omitted "unit" reaches the formula functions as ""
// and is not reported here.
std::string text(const V& a, const char* k) { return json::str(json::get(a, k)).value_or(""); }
// Doses are handled as ranges: 5 becomes the pair 5 to 5, and [5, 10] becomes 5 to 10. A list of
// any other length gives no dose at all, not an error.
std::optional<Pair> doseOf(const V& a) {
  auto d = json::get(a, "dose");
  if (auto n = json::num(d)) return Pair{*n, *n};
  auto l = numberList(d);
  if (l.size() == 2) return Pair{l[0], l[1]};
  return std::nullopt;
}

std::string weightRow(Context& ctx, const V& a) {
  // A whole record in the request wins over "card" and "row", and returns before probeData is
  // called, so this form works without loading the data folder.
  if (auto wd = json::get(a, "weightDose"); wd && wd->IsObject()) return calcJson(calc(readWeightDose(*wd), num(a, "weightKg")));
  const AppData& data = probeData(ctx);
  std::string id = text(a, "card");
  auto card = std::find_if(data.cards.begin(), data.cards.end(), [&](const Card& c) { return c.id == id; });
  if (card == data.cards.end()) throw std::runtime_error("unknown card: " + id);
  // A missing "row" means the first row. The range check below still applies to that default, so a
  // card with no weight rows throws even when no index was given.
  size_t i = static_cast<size_t>(num(a, "row").value_or(0));
  if (i >= card->weight_doses.size()) throw std::runtime_error("no such weight row");
  const WeightDose& w = card->weight_doses[i];
  std::string out = calcJson(calc(w, num(a, "weightKg")));
  // The calculation above is answered with or without a weight. The computed row is added only for
  // a weight above zero, so a missing or zero weight yields the plain calcJson result.
  if (auto kg = num(a, "weightKg"); kg && *kg > 0) {
    WeightRowResult r = computeWeightDose(w, *kg);
    // Reopens the finished object by dropping its closing brace, so that {"a":1} can grow into
    // {"a":1,"row":{...}}; the brace is put back after done(). This relies on calcJson returning a
    // non-empty object with nothing after its last brace.
    out.pop_back();
    // outOfBand is optional in the result and is written as false when it is not set, so the flag
    // does not tell "inside" from "not determined".
    out += ",\"row\":" + JsonObj().str("label", r.label).pair("amount", r.amount).str("unit", r.unit)
                             .flag("capped", r.capped).flag("outOfBand", r.outOfBand.value_or(false))
                             .pair("ml", r.ml).pair("mlPerHour", r.mlPerHour).str("blocked", r.blocked).done() + "}";
  }
  return out;
}

std::string dosingWeight(const V& a) {
  std::vector<DosingWeightRule> rules;
  // Without an array here the rule list stays empty and is still passed on, so the choice without
  // rules is left to pickDosingWeight.
  if (auto l = json::get(a, "rules"); l && l->IsArray())
    for (auto& r : l->GetArray()) {
      // The four limits are read independently, so a rule may set just one side. A rule without a
      // "use" text is kept with an empty one, which preserves the order and count of the request's
      // rules.
      auto b = json::get(r, "bmi");
      rules.push_back({Bound{json::num(json::get(b, "ge")), json::num(json::get(b, "gt")), json::num(json::get(b, "le")),
                             json::num(json::get(b, "lt"))},
                       json::str(json::get(r, "use")).value_or("")});
    }
  DosingWeight d = pickDosingWeight(rules, need(a, "weightKg"), num(a, "heightCm"), json::str(json::get(a, "sex")));
  // An empty basis is passed as no value. When the result says something is still needed, kg is
  // withheld as well, so a reader cannot take the number for a usable dosing weight.
  return JsonObj().str("basis", d.basis.empty() ? std::nullopt : std::optional<std::string>(d.basis))
      .num("kg", d.need ? std::nullopt : std::optional<double>(d.kg)).num("bmi", d.bmi).num("ibw", d.ibw)
      .str("need", d.need).done();
}

// The table is built on the first call and then kept. Returning a reference matters to calcVerb,
// which compares an iterator from one call with end() from another; both must belong to the same
// map.
const std::map<std::string, std::function<std::string(Context&, const V&)>>& formulas() {
  static const std::map<std::string, std::function<std::string(Context&, const V&)>> t = {
      {"weightRow", weightRow},
      {"infusion", [](Context&, const V& a) {
         // The fields are filled by position, so this order has to follow the declaration of
         // InfusionInput. Nothing here is required: apart from the unit, each missing input
         // arrives as an empty optional.
         return calcJson(calc(InfusionInput{doseOf(a), text(a, "unit"), num(a, "weightKg"), num(a, "conc"),
                                            num(a, "drugAmount"), num(a, "totalMl")}));
       }},
      {"rateToMlh", [](Context&, const V& a) {
         // Answers both directions at once: the pump rate for the given dose, and the dose that
         // one mL/h stands for. The second uses no dose, only unit, concentration and weight.
         return JsonObj().num("mlh", rateToMlh(need(a, "dose"), text(a, "unit"), need(a, "conc"), num(a, "weightKg")))
             .num("perMlh", perMlhDose(text(a, "unit"), need(a, "conc"), num(a, "weightKg"))).done();
       }},
      {"infusionRate", [](Context&, const V& a) {
         return JsonObj().num("mlh", infusionRate(need(a, "dose"), text(a, "unit"), need(a, "conc"), num(a, "weightKg"))).done();
       }},
      {"infusionDoseFromRate", [](Context&, const V& a) {
         return JsonObj().num("dose", infusionDoseFromRate(need(a, "rate"), text(a, "unit"), need(a, "conc"),
                                                           num(a, "weightKg"))).done();
       }},
      {"maintenance", [](Context&, const V& a) {
         MaintenanceOptions o;
         o.adult = json::isTrue(json::get(a, "adult"));
         o.restrict = json::isTrue(json::get(a, "restrict"));
         o.low = json::isTrue(json::get(a, "low"));
         o.ageDays = num(a, "ageDays");
         o.sex = json::str(json::get(a, "sex"));
         // A missing weight goes in as 0 where most formulas here would throw through need, so
         // maintenanceFluid itself answers for it, and its blocked and warn texts reach the
         // caller.
         MaintenanceFluid m = maintenanceFluid(num(a, "weightKg").value_or(0), o);
         return JsonObj().flag("adult", m.adult).pair("mlPerDay", m.mlPerDay).pair("mlPerHour", m.mlPerHour)
             .num("mmolPerDay", m.mmolPerDay).str("blocked", m.blocked).str("warn", m.warn).done();
       }},
      {"bolus", [](Context&, const V& a) {
         FluidBolus b = fluidBolusMl(need(a, "weightKg"));
         return JsonObj().num("ml", b.ml).flag("capped", b.capped).done();
       }},
      {"kcl", [](Context&, const V& a) {
         KclCheck k = kclMixCheck(need(a, "mEqPerL"), need(a, "mlPerHour"));
         return JsonObj().num("mEqPerHour", k.mEqPerHour).num("mEqPerDay", k.mEqPerDay).strs("issues", k.issues).done();
       }},
      {"burn", [](Context&, const V& a) {
         BurnFluid b = burnFluid(need(a, "weightKg"), need(a, "tbsa"), json::isTrue(json::get(a, "electrical")));
         return JsonObj().flag("child", b.child).num("mlPerKgPct", b.mlPerKgPct).num("total", b.total)
             .num("first8", b.first8).num("next16", b.next16).num("rateFirst8", b.rateFirst8)
             .num("rateNext16", b.rateNext16).pair("urineMlH", b.urineMlH).flag("belowThreshold", b.belowThreshold).done();
       }},
      {"bodyWeight", [](Context&, const V& a) {
         auto sex = json::str(json::get(a, "sex"));
         auto ibw = idealBodyWeightKg(num(a, "heightCm"), sex);
         auto w = num(a, "weightKg");
         JsonObj o;
         o.num("ibw", ibw).num("pbw", predictedBodyWeightKg(num(a, "heightCm"), sex)).num("bmi", bmiOf(w, num(a, "heightCm")));
         // The adjusted weight needs both the actual and the ideal weight, so it is skipped if the
         // weight is missing or no ideal weight came back.
         if (ibw && w) o.num("adjbw", adjustedBodyWeightKg(*w, *ibw));
         // Asked for by giving "mlPerKg". If there is no ideal weight, 0 is passed in its place,
         // so the call is still made.
         if (auto per = num(a, "mlPerKg")) o.num("tidalMl", tidalVolumeMl(ibw.value_or(0), *per));
         return o.done();
       }},
      {"dosingWeight", [](Context&, const V& a) { return dosingWeight(a); }},
      {"airway", [](Context&, const V& a) {
         double age = need(a, "ageMonths");
         JsonObj o;
         o.num("sbp", hypotensionSbp(age)).num("depthByAge", ettDepthByAge(age));
         // Tube sizes may be unavailable for an age. The pressure and the depth by age are already
         // in the object by then and are still answered.
         if (auto e = ettSizes(age))
           o.num("cuffed", e->cuffed).num("uncuffed", e->uncuffed).num("cuffedDepth", e->cuffedDepth)
               .num("uncuffedDepth", e->uncuffedDepth).num("suctionFr", e->suctionFr);
         return o.done();
       }},
      {"neonatalEtt", [](Context&, const V& a) {
         auto n = neonatalEtt(need(a, "weightKg"));
         // No size for this weight is answered as an empty object, not as an error.
         return n ? JsonObj().num("size", n->size).num("depth", n->depth).done() : std::string("{}");
       }},
      {"pedsEnergy", [](Context&, const V& a) {
         PedsEnergy e = pedsEnergyJ(need(a, "weightKg"));
         return JsonObj().pair("defib", e.defib).num("max", e.max).pair("sync", e.sync).num("syncMax", e.syncMax).done();
       }},
      {"shock", [](Context&, const V& a) {
         // The shock number is cut to a whole number, so 2.9 counts as 2. The two lists come from
         // the request, which lets the caller supply the energy steps.
         return JsonObj().num("joules", shockJoules(need(a, "weightKg"), int(need(a, "shock")),
                                                    numberList(json::get(a, "perKgByShock")), need(a, "maxPerKg"),
                                                    need(a, "adultJ"), numberList(json::get(a, "steps")))).done();
       }},
      {"minutesAtMaxRate", [](Context&, const V& a) {
         // Only the base time has a default: without "baseMin" nothing is added in front of the
         // computed minutes.
         return JsonObj().num("minutes", minutesAtMaxRate(need(a, "dose"), need(a, "maxPerMin"),
                                                          num(a, "baseMin").value_or(0))).done();
       }},
      {"cockcroftGault", [](Context&, const V& a) {
         // All four inputs may be missing; they are handed over as they are, so the formula
         // decides what an incomplete set gives.
         return JsonObj().num("crcl", cockcroftGault(num(a, "ageYears"), num(a, "weightKg"), num(a, "scrMgDl"),
                                                     json::str(json::get(a, "sex")))).done();
       }},
  };
  return t;
}

std::string calcVerb(Context& ctx, const V& arg) {
  std::string name = text(arg, "formula");
  auto it = formulas().find(name);
  // A request without "formula" ends here too, since its name is the empty string and no entry has
  // that key.
  if (it == formulas().end()) throw std::runtime_error("unknown formula: " + name);
  return it->second(ctx, arg);
}

// calcVerb is local to this file, so this object is what hands it to the probe, under the name
// requests use.
const Verb kCalc("calc", calcVerb);

}  // namespace
}  // namespace tivra::probe
