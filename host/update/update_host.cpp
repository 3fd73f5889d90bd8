// The system clock as the update flows read it.
#include "update_host.h"

#include <chrono>

namespace tivra::update {

uint64_t systemUnixSecs() {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
  return secs < 0 ? 0 : static_cast<uint64_t>(secs);
}

}  // namespace tivra::update
