// Probe verb "convert": text -> the text with its English-layout runs read as Korean, or null.
#include <stdexcept>

#include "lib/hangul/keyboard.h"
#include "lib/data/json.h"
#include "probe/verbs.h"

namespace {
tivra::probe::Verb convertVerb("convert", [](tivra::probe::Context&, const rapidjson::Value& arg) {
  if (!arg.IsString()) throw std::runtime_error("convert expects a text");
  auto out = tivra::convertQwertyQuery(std::string(arg.GetString(), arg.GetStringLength()));
  return out ? tivra::json::quote(*out) : std::string("null");
});
}  // namespace
