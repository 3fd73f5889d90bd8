// Fuzz target: the label-text decoder: entities and markup of one text, and a raw block list read
// from JSON into headings, paragraphs and tables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/data/json.h"
#include "lib/label/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)tivra::decodeText(text);
  rapidjson::Document doc;
  if (tivra::json::parse(text, doc)) (void)tivra::decodeBlocks(doc);
  return 0;
}
