// Probe verb "search": a text, or {"q": text, "patient": remaining patient words} -> the pipeline
// result as JSON. The remaining patient's words are added when the text states no age or weight.
// The dictionary and old names of the data folder are installed when present.
#include <map>
#include <memory>
#include <stdexcept>

#include "lib/dict/dict.h"
#include "lib/data/json.h"
#include "lib/pipeline/result_json.h"
#include "lib/pipeline/setup.h"
#include "probe/blocks_json.h"
#include "probe/data.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {

SearchSetup& setupFor(Context& ctx) {
  static std::map<const AppData*, std::unique_ptr<SearchSetup>> cache;
  const AppData& data = probeData(ctx);
  auto it = cache.find(&data);
  if (it != cache.end()) return *it->second;
  SearchSetupOptions opt;
  opt.renal = data.renal.has_value();
  opt.peds = data.peds.has_value();
  opt.pedsAbx = data.peds_abx.has_value();
  auto setup = std::make_unique<SearchSetup>(data, opt);
  if (auto text = readDataFile(ctx.dataDir, "dict.json")) {
    if (auto d = dictFromTexts(std::move(*text), readDataFile(ctx.dataDir, "brands_extra.json"))) {
      auto extra = d->extra ? std::make_shared<const BrandsExtra>(std::move(*d->extra)) : nullptr;
      setup->installDict(std::make_shared<const Dict>(d->file), extra);
    }
  }
  return *cache.emplace(&data, std::move(setup)).first->second;
}

Verb searchVerb("search", [](Context& ctx, const rapidjson::Value& arg) {
  std::string q, patient;
  if (arg.IsString()) {
    q.assign(arg.GetString(), arg.GetStringLength());
  } else if (arg.IsObject()) {
    q = json::str(arg, "q").value_or("");
    patient = json::str(arg, "patient").value_or("");
  } else {
    throw std::runtime_error("search expects a text or {q, patient}");
  }
  if (!patient.empty()) {
    ParsedQuery pq = parseQuery(q);
    if (!pq.ageMonths && !pq.weightKg) q += " " + patient;
  }
  return pipelineResultJson(setupFor(ctx).pipeline().run(q));
});

}  // namespace
}  // namespace tivra::probe
