// Fuzz target: the query parser over any text (patient values, labs, intent, words).
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/parse/query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  tivra::ParsedQuery pq = tivra::parseQuery(text);
  (void)tivra::parsedQueryJson(pq);
  return 0;
}
