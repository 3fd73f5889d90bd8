// Probe verb "correct": word -> its typo correction against the loaded data's names, or null.
#include <memory>
#include <stdexcept>

#include "lib/fuzzy/names.h"
#include "lib/data/json.h"
#include "probe/data.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {

Verb correctVerb("correct", [](Context& ctx, const rapidjson::Value& arg) {
  if (!arg.IsString()) throw std::runtime_error("correct expects a word");
  static std::unique_ptr<FuzzyIndex> index;
  if (!index) index = std::make_unique<FuzzyIndex>(buildFuzzyIndex(probeData(ctx)));
  auto out = index->correct(std::string(arg.GetString(), arg.GetStringLength()));
  return out ? json::quote(*out) : std::string("null");
});

}  // namespace
}  // namespace tivra::probe
