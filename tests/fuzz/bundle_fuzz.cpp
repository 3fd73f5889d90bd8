// Fuzz target: the data bundle reader (one JSON object holding every member, as the inline page and
// the web core file carry it), the record readers, the data checks (the situation sheets' too) and
// the counts the loader answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/data/appdata.h"
#include "lib/sheet/sheet_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tivra::AppDataResult r = tivra::readAppDataBundle(text, false);
  if (r.ok()) (void)tivra::appDataCountsJson(*r.data, tivra::sheetChecks(*r.data));
  return 0;
}
