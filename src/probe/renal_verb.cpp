// Probe verb "renal": a drug id and a patient -> kidney status and the drug's renal result; with a
// regimen id of a loaded drug and a regimen change, also the changed regimen's dose and frequency.
// renal {"drug": "amoxicillin", "patient": {"ageMonths": 840, "weightKg": 70, "sex": "M", "scrMgDl": 2.5},
//        "mode": "rx", "regimen": "adult", "product": "..."}
#include <algorithm>
#include <stdexcept>

#include "lib/calc/renal_apply.h"
#include "lib/data/json.h"
#include "probe/data.h"
#include "probe/formula_json.h"

namespace tivra::probe {
namespace {

// Without a patient object the defaults of RenalPatient are returned, so the verb still answers
// instead of failing.
RenalPatient patientOf(const rapidjson::Value* v) {
  RenalPatient p;
  if (!v) return p;
  p.ageMonths = json::num(json::get(v, "ageMonths"));
  p.weightKg = json::num(json::get(v, "weightKg"));
  p.weightEstimated = json::isTrue(json::get(v, "weightEstimated"));
  p.sex = json::str(json::get(v, "sex"));
  p.scrMgDl = json::num(json::get(v, "scrMgDl"));
  p.egfr = json::num(json::get(v, "egfr"));
  p.crcl = json::num(json::get(v, "crcl"));
  p.dialysis = json::isTrue(json::get(v, "dialysis"));
  return p;
}

// Relies on present() meaning that both ends are set, since lo and hi are dereferenced. The empty
// result makes JsonObj::pair skip the key.
std::optional<Pair> pairOf(const NumRange& n) {
  return n.present() ? std::optional<Pair>(Pair{*n.lo, *n.hi}) : std::nullopt;
}

// Looks the drug up twice: in the renal rules, where a miss throws, and later in the loaded drugs,
// where a miss only leaves the changed regimen out. The status and result are therefore answered
// even for a drug that has a rule but no loaded record.
std::string renalVerb(Context& ctx, const rapidjson::Value& arg) {
  const AppData& data = probeData(ctx);
  if (!data.renal) throw std::runtime_error("renal.json is not loaded");
  auto file = readRenalFile(*data.renal);
  if (!file) throw std::runtime_error("renal.json is malformed");
  RenalIndex index(*file);
  auto drugId = json::str(json::get(arg, "drug")).value_or("");
  auto entry = index.get(drugId);
  if (!entry) throw std::runtime_error("no renal rule for: " + drugId);
  RenalPatient p = patientOf(json::get(arg, "patient"));
  RenalOptions o;
  o.mode = json::str(json::get(arg, "mode")).value_or("rx");
  o.regimenId = json::str(json::get(arg, "regimen"));
  o.product = json::str(json::get(arg, "product"));
  RenalResult r = renalFor(*entry, p, o);
  std::string out = renalJson(renalStatus(p), r);
  auto drug = std::find_if(data.drugs.begin(), data.drugs.end(), [&](const Drug& d) { return d.id == drugId; });
  // The changed regimen needs a rule that applies, a change to make, a regimen id in the request
  // and a loaded drug. An id that matches none of the drug's regimens raises no error; the answer
  // just lacks "regimen".
  if (r.applies && r.rx && o.regimenId && drug != data.drugs.end()) {
    auto reg = std::find_if(drug->regimens.begin(), drug->regimens.end(),
                            [&](const Regimen& x) { return x.id == *o.regimenId; });
    if (reg != drug->regimens.end()) {
      Regimen changed = applyRenal(*reg, *r.rx, *drug);
      // Drops the closing brace of renalJson's object so that the regimen can join it as a third
      // member: {"status":{...},"result":{...}} turns into
      // {"status":{...},"result":{...},"regimen":{...}}. The last "}" added below closes it again,
      // so renalJson must keep ending in its brace.
      out.pop_back();
      out += ",\"regimen\":" + JsonObj().str("id", changed.id).pair("mg_per_dose", pairOf(changed.mg_per_dose))
                                   .pair("times_per_day", pairOf(changed.times_per_day))
                                   .pair("interval_h", pairOf(changed.interval_h))
                                   .num("max_times_per_day", changed.max_times_per_day)
                                   .num("max_mg_per_day", changed.max_mg_per_day).done() + "}";
    }
  }
  return out;
}

const Verb kRenal("renal", renalVerb);

}  // namespace
}  // namespace tivra::probe
