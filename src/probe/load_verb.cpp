// Verb "load": the counts per member of the loaded data bundle with the loader's data checks, or the
// load error.
#include "lib/data/appdata.h"
#include "lib/sheet/sheet_data.h"
#include "probe/data.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {
Verb load("load", [](Context& ctx, const rapidjson::Value&) {
  const AppData& d = probeData(ctx);
  return appDataCountsJson(d, sheetChecks(d));
});
}
}  // namespace tivra::probe
