// Probe verb "label": a product code (or {"seq"} / {"drug","name"}, with optional "ageMonths" and
// "weightKg") -> the product's label record with its efficacy, dosage and precaution blocks decoded.
#include <stdexcept>

#include "lib/data/json.h"
#include "lib/label/label.h"
#include "probe/blocks_json.h"
#include "probe/data.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {

// The label texts of the context's bundle, read once; they view the bundle's text without a copy.
const Labels& labelsOf(Context& ctx) {
  static const void* owner = nullptr;
  static std::shared_ptr<const Labels> labels;
  const AppData& data = probeData(ctx);
  if (owner != ctx.data.get()) {
    if (!data.labels) throw std::runtime_error("no label file");
    labels = Labels::fromText(std::shared_ptr<const std::string>(ctx.data, &*data.labels));
    owner = ctx.data.get();
  }
  if (!labels) throw std::runtime_error("the label file is not valid JSON");
  return *labels;
}

std::string optJson(const std::optional<std::string_view>& s) { return s ? json::quote(*s) : "null"; }

Verb label("label", [](Context& ctx, const rapidjson::Value& arg) {
  const Labels& labels = labelsOf(ctx);
  const LabelProduct* p = nullptr;
  if (arg.IsString()) {
    p = labels.bySeqId(std::string_view(arg.GetString(), arg.GetStringLength()));
  } else if (arg.IsObject()) {
    if (auto seq = json::str(arg, "seq")) p = labels.bySeqId(*seq);
    auto drug = json::str(arg, "drug");
    auto name = json::str(arg, "name");
    if (!p && drug && name) p = labels.byName(*drug, *name);
  } else {
    throw std::runtime_error("label expects a product code or {seq} / {drug, name}");
  }
  if (!p) throw std::runtime_error("no label for that product");
  auto patient = patientOf(arg);
  return "{\"item_seq\":" + json::quote(p->item_seq) + ",\"name\":" + json::quote(p->name) +
         ",\"permit_date\":" + json::quote(p->permit_date) + ",\"change_date\":" + json::quote(p->change_date) +
         ",\"ud_from\":" + optJson(p->ud_from) + ",\"url_mfds\":" + json::quote(p->url_mfds) +
         ",\"fetched\":" + json::quote(labels.fetched) + ",\"ee\":" + blocksJson(labels.blocks(p->ee), patient) +
         ",\"ud\":" + blocksJson(labels.blocks(p->ud), patient) +
         ",\"nb\":" + blocksJson(labels.blocks(p->nb), patient) + "}";
});

}  // namespace
}  // namespace tivra::probe
