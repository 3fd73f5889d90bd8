// Fuzz target: the host's update release description ("latest.json") and the choice of its package.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/release.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = tivra::update::readRelease(text);
  if (r) (void)tivra::update::pickPackage(*r, tivra::update::platformKeys());
  return 0;
}
