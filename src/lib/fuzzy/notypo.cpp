// Reader of the look-alike pair file.
#include "lib/fuzzy/notypo.h"

#include "lib/data/json.h"

namespace tivra {

// Reads name pairs from JSON text, given either as a bare list or under "pairs", and noTypoPairs
// applies this to the bundle's text, parsing it anew on each call.
std::vector<NoTypoPair> readNoTypoPairs(std::string_view text) {
  std::vector<NoTypoPair> out;
  rapidjson::Document doc;
  if (!json::parse(text, doc)) return out;
  const json::Value* list = doc.IsArray() ? &doc : json::get(doc, "pairs");
  if (!list || !list->IsArray()) return out;
  for (const json::Value& p : list->GetArray()) {
    // The size test must come before p[0] and p[1], which need existing elements.
    if (!p.IsArray() || p.Size() != 2 || !p[0].IsString() || !p[1].IsString()) continue;
    out.push_back({std::string(p[0].GetString(), p[0].GetStringLength()),
                   std::string(p[1].GetString(), p[1].GetStringLength())});
  }
  return out;
}

std::vector<NoTypoPair> noTypoPairs(const AppData& data) {
  return data.no_typo ? readNoTypoPairs(*data.no_typo) : std::vector<NoTypoPair>{};
}

}  // namespace tivra
