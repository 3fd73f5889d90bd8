// The search call of the page core: built on first use from the loaded bundle, rebuilt when the
// bundle or the dictionary text changes.
#include "main/search_call.h"

#include <memory>

#include <rapidjson/document.h>

#include "lib/dict/dict.h"
#include "lib/data/json.h"
#include "lib/pipeline/result_json.h"
#include "lib/pipeline/setup.h"

namespace tivra::entry {
namespace {

// The cached setup, kept with the data and dictionary it was built from; data and dictText also
// serve as the key that tells whether it is still current.
struct Search {
  std::shared_ptr<const AppData> data;
  // Compared by address only; the text behind it is not compared.
  const std::string* dictText = nullptr;
  std::shared_ptr<const Dict> dict;
  std::shared_ptr<const BrandsExtra> extra;
  std::unique_ptr<SearchSetup> setup;
};

// Returns the cached setup, or builds one when the data or dictionary pointer differs. The cache
// owns the result, so the pointer holds only until the next rebuild. Without data it returns null
// and caches no setup, so the next call looks again.
SearchSetup* setupFor(const Startup& s) {
  static Search cur;
  const std::string* dictText = s.dictText() ? &*s.dictText() : nullptr;
  if (cur.setup && cur.data == s.shared() && cur.dictText == dictText) return cur.setup.get();
  cur = Search{};
  cur.data = s.shared();
  if (!cur.data) return nullptr;
  SearchSetupOptions opt;
  opt.renal = cur.data->renal.has_value();
  opt.peds = cur.data->peds.has_value();
  opt.pedsAbx = cur.data->peds_abx.has_value();
  cur.setup = std::make_unique<SearchSetup>(*cur.data, opt);
  cur.dictText = dictText;
  // A dictionary text that yields nothing leaves a setup that searches without it. Since dictText
  // is already recorded, the same text is not parsed again on the next call.
  if (dictText)
    if (auto d = dictFromTexts(*dictText, s.oldNamesText())) {
      cur.dict = std::make_shared<const Dict>(d->file);
      if (d->extra) cur.extra = std::make_shared<const BrandsExtra>(std::move(*d->extra));
      cur.setup->installDict(cur.dict, cur.extra);
    }
  return cur.setup.get();
}

}  // namespace

// An object without a usable "q" is searched as empty text; only input that is not a JSON object
// gets the usage error.
std::string searchCall(const Startup& startup, const std::string& argJson) {
  rapidjson::Document arg;
  if (!json::parse(argJson, arg) || !arg.IsObject()) return "{\"error\":\"search expects {\\\"q\\\": text}\"}";
  SearchSetup* s = setupFor(startup);
  if (!s) return "{\"error\":\"no data loaded\"}";
  return pipelineResultJson(s->pipeline().run(json::str(arg, "q").value_or("")));
}

}  // namespace tivra::entry
