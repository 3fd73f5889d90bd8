// The process-wide flags and their values at process start.
#include "app/flags.h"

#include "update/auto_check.h"

namespace tivra::host {

// Defines the host's shared flags with their starting values, which reset_flags writes again, so a
// changed starting value must be changed in both places. The reset also covers the update flow's
// flags, reached by reference. Each flag is exchanged separately, so a thread running meanwhile
// can see some reset and others not.
std::atomic<bool> FIRST_SHOW{true};
std::atomic<uint8_t> HOTKEY_INDEX{0};
std::atomic<uint8_t> COLS{0};
std::atomic<bool> CLIP_SEARCH{false};
std::atomic<bool> OFF_SCREEN{false};
std::atomic<bool> REPOSITION_PENDING{false};

void reset_flags() {
  FIRST_SHOW.exchange(true);
  HOTKEY_INDEX.exchange(0);
  COLS.exchange(0);
  CLIP_SEARCH.exchange(false);
  OFF_SCREEN.exchange(false);
  REPOSITION_PENDING.exchange(false);
  update::UpdateFlags& update = update::processUpdateFlags();
  update.checking.exchange(false);
  update.lastCheckSecs.exchange(0);
  update.snoozeUntilSecs.exchange(0);
}

}  // namespace tivra::host
