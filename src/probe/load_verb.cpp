// Verb "load": the counts per member of the loaded data bundle, or the load error.
#include "lib/data/appdata.h"
#include "probe/data.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {
Verb load("load", [](Context& ctx, const rapidjson::Value&) { return appDataCountsJson(probeData(ctx)); });
}
}  // namespace tivra::probe
