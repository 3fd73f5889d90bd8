// Probe verb "parse": text -> the parsed query as JSON.
#include <stdexcept>

#include "lib/data/json.h"
#include "lib/parse/query.h"
#include "probe/verbs.h"

namespace {
tivra::probe::Verb parseVerb("parse", [](tivra::probe::Context&, const rapidjson::Value& arg) {
  if (!arg.IsString()) throw std::runtime_error("parse expects a text");
  return tivra::parsedQueryJson(tivra::parseQuery(std::string(arg.GetString(), arg.GetStringLength())));
});
}  // namespace
