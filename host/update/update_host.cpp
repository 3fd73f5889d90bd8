// The update log and the clock as the update flows reach them through the host.
#include "update_host.h"

#include <chrono>

#include "update_log.h"

namespace tivra::update {

void logUpdate(UpdateHost& host, const std::string& message) {
  appendUpdateLog(host.dataDir(), host.nowUnixSecs(), message);
}

uint64_t systemUnixSecs() {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
  return secs < 0 ? 0 : static_cast<uint64_t>(secs);
}

}  // namespace tivra::update
