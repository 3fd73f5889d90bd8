// Probe verb "rx": {"drug" or "set", "patient"?, "days"?} -> the prescription result with its copy,
// chart and caregiver texts. Patient: ageMonths, weightKg, weightUnknown, sex, scrMgDl, egfr, crcl, dialysis.
#include <memory>
#include <stdexcept>

#include "lib/calc/patient.h"
#include "lib/calc/renal.h"
#include "lib/rx/integrity.h"
#include "lib/data/json.h"
#include "lib/label/label.h"
#include "lib/label/table.h"
#include "lib/pick/choose.h"
#include "lib/rx/build.h"
#include "lib/rx/context.h"
#include "lib/rx/caregiver.h"
#include "lib/rx/emr.h"
#include "lib/rx/line.h"
#include "probe/data.h"
#include "probe/rx_json.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {

// Answers an rx request: reads the patient, finds the named set or drug, builds its prescription
// and adds the chart and caregiver texts to the JSON. Kidney rules, labels and integrity patterns
// sit in one static RxData that rxData refills when the bundle changes, and contextOf lends them
// to the builders. patientOf settles the weight before anything is built; without a patient value
// it returns a default patient and estimates nothing.
RxPatient patientOf(const rapidjson::Value* v) {
  RxPatient p;
  if (!v) return p;
  p.ageMonths = json::num(json::get(v, "ageMonths"));
  p.weightKg = json::num(json::get(v, "weightKg"));
  p.weightUnknown = json::isTrue(json::get(v, "weightUnknown"));
  p.sex = json::str(json::get(v, "sex"));
  p.scrMgDl = json::num(json::get(v, "scrMgDl"));
  p.egfr = json::num(json::get(v, "egfr"));
  p.crcl = json::num(json::get(v, "crcl"));
  p.dialysis = json::isTrue(json::get(v, "dialysis"));
  // An unknown weight overrides a given one and also blocks the estimate below: weightKg 16 with
  // weightUnknown true ends with no weight.
  if (p.weightUnknown) p.weightKg.reset();
  if (!p.weightKg && !p.weightUnknown) {
    p.weightKg = estimateWeightKg(p.ageMonths);
    // The estimate can come back empty, so the flag is set only when a weight was filled in.
    p.weightEstimated = p.weightKg.has_value();
  }
  return p;
}

// The bundle's kidney rules and labels, read once per bundle.
struct RxData {
  std::unique_ptr<RenalIndex> renal;
  std::shared_ptr<const Labels> labels;
  IntegrityPatterns integrity;
};
// The returned reference, and the pointers contextOf takes from it, lead into one static object
// that is reset for another bundle, so don't keep them across such a change.
const RxData& rxData(Context& ctx) {
  static const void* owner = nullptr;
  static RxData data;
  const AppData& d = probeData(ctx);
  if (owner != ctx.data.get()) {
    data = RxData{};
    if (d.renal)
      if (auto file = readRenalFile(*d.renal)) data.renal = std::make_unique<RenalIndex>(std::move(*file));
    data.integrity = readIntegrity(d.integrity);
    // This pointer addresses the label text but shares ownership of the whole bundle, which keeps
    // the text alive without copying it here.
    if (d.labels) data.labels = Labels::fromText(std::shared_ptr<const std::string>(ctx.data, &*d.labels));
    // Set last, so a read that throws leaves the old owner and the next call reads again.
    owner = ctx.data.get();
  }
  return data;
}

RxContext contextOf(const RxData& data) { return rxContextOf(data.renal.get(), &data.integrity, data.labels); }

Verb rxVerb("rx", [](Context& ctx, const rapidjson::Value& arg) {
  if (!arg.IsObject()) throw std::runtime_error("rx expects {\"drug\" or \"set\", \"patient\", \"days\"}");
  const AppData& data = probeData(ctx);
  RxContext rc = contextOf(rxData(ctx));
  RxPatient patient = patientOf(json::get(arg, "patient"));
  RxBuildOptions opts;
  opts.days = json::num(json::get(arg, "days"));
  RxResult result;
  // The set is tried first, so a request naming both builds the set and ignores the drug.
  if (auto id = json::str(json::get(arg, "set"))) {
    const Set* set = nullptr;
    for (const auto& s : data.sets)
      if (s.id == *id) set = &s;
    if (!set) throw std::runtime_error("no set " + *id);
    result = buildSetRx(*set, data.drugs, patient, rc, opts);
  } else if (auto id = json::str(json::get(arg, "drug"))) {
    const Drug* drug = nullptr;
    for (const auto& d : data.drugs)
      if (d.id == *id) drug = &d;
    if (!drug) throw std::runtime_error("no drug " + *id);
    result = buildDrugRx(*drug, patient, rc, opts);
  } else {
    throw std::runtime_error("rx needs \"drug\" or \"set\"");
  }
  std::string body = rxResultJson(result);
  // Dropping the closing brace lets two members follow: {"a":"b"} becomes {"a":"b" and then takes
  // ,"chart":... and a new brace.
  body.pop_back();
  return body + ",\"chart\":" + json::quote(emrText(result)) +
         ",\"caregiver\":" + json::quote(caregiverText(result, data.drugs)) + "}";
});

}  // namespace
}  // namespace tivra::probe
