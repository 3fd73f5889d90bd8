// The process-wide flags and their values at process start.
#include "app/flags.h"

namespace tivra::host {

std::atomic<bool> FIRST_SHOW{true};
std::atomic<uint8_t> HOTKEY_INDEX{0};
std::atomic<uint8_t> COLS{0};
std::atomic<bool> CLIP_SEARCH{false};
std::atomic<bool> OFF_SCREEN{false};
std::atomic<bool> REPOSITION_PENDING{false};
std::atomic<bool> CHECKING{false};
std::atomic<uint64_t> LAST_CHECK_SECS{0};
std::atomic<uint64_t> SNOOZE_UNTIL_SECS{0};

void reset_flags() {
  FIRST_SHOW.exchange(true);
  HOTKEY_INDEX.exchange(0);
  COLS.exchange(0);
  CLIP_SEARCH.exchange(false);
  OFF_SCREEN.exchange(false);
  REPOSITION_PENDING.exchange(false);
  CHECKING.exchange(false);
  LAST_CHECK_SECS.exchange(0);
  SNOOZE_UNTIL_SECS.exchange(0);
}

}  // namespace tivra::host
