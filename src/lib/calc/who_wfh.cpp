// Reader of the weight-for-length and weight-for-height median lists.
#include "lib/calc/who_wfh.h"

#include "lib/data/json.h"

namespace tivra {
namespace {

// A missing or wrongly typed list comes back empty without affecting the other lists. The size is
// tested before indexing, since RapidJSON requires an index within the array. File order is kept.
std::vector<Pair> rows(const json::Value& doc, const char* key) {
  std::vector<Pair> out;
  auto v = json::get(doc, key);
  if (!v || !v->IsArray()) return out;
  for (auto& r : v->GetArray()) {
    if (!r.IsArray() || r.Size() != 2) continue;
    auto cm = json::num(&r[0]), kg = json::num(&r[1]);
    if (cm && kg) out.emplace_back(*cm, *kg);
  }
  return out;
}

}  // namespace

std::optional<WhoWfh> readWhoWfh(std::string_view text) {
  rapidjson::Document doc;
  if (!json::parse(text, doc) || !doc.IsObject()) return std::nullopt;
  // Filled by position with four lists of one type, so this order must follow the field order in
  // the header.
  return WhoWfh{rows(doc, "wfl_boys"), rows(doc, "wfl_girls"), rows(doc, "wfh_boys"), rows(doc, "wfh_girls")};
}

}  // namespace tivra
