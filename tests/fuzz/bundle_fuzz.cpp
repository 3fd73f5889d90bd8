// Fuzz target: the data bundle reader (one JSON object holding every member, as the inline page and
// the web core file carry it), the record readers, the data checks (the situation sheets' too) and
// the counts the loader answers; the text read in place and handed over gives the same bundle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/data/appdata.h"
#include "lib/sheet/sheet_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tivra::AppDataResult r = tivra::readAppDataBundle(text, false);
  if (r.ok()) (void)tivra::appDataCountsJson(*r.data, tivra::sheetChecks(*r.data));
  // the text handed over (its largest member keeps the buffer): the same bundle
  tivra::AppDataResult taken = tivra::readAppDataBundle(std::string(text), false);
  if (taken.ok() != r.ok() || (r.ok() && (tivra::appDataCountsJson(*taken.data) != tivra::appDataCountsJson(*r.data) ||
                                          taken.data->labels != r.data->labels || taken.data->v2 != r.data->v2)))
    __builtin_trap();
  return 0;
}
