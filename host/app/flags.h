// The process-wide flags of the host: one atomic value each, lost when the process ends.
// Writes are atomic exchanges, reads plain atomic loads; nothing here takes a lock.
#pragma once
#include <atomic>
#include <cstdint>

namespace tivra::host {

extern std::atomic<bool> FIRST_SHOW;          // true until the first show of window "main"
extern std::atomic<uint8_t> HOTKEY_INDEX;     // 0..2, index into HOTKEY_CHOICES
extern std::atomic<uint8_t> COLS;             // 0 (never asked), 1 or 2
extern std::atomic<bool> CLIP_SEARCH;         // clipboard search on
extern std::atomic<bool> OFF_SCREEN;          // the saved position was unusable at start
extern std::atomic<bool> REPOSITION_PENDING;  // place at the bottom right once more
// The automatic update flow's CHECKING, LAST_CHECK_SECS and SNOOZE_UNTIL_SECS live with it:
// update::processUpdateFlags() (update/auto_check.h).

// Puts every flag back to its value at process start (for tests).
void reset_flags();

}  // namespace tivra::host
