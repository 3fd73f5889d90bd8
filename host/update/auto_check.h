// Automatic update checks: the gate (one check at a time, a minimum interval), the check thread's
// flow (log, snooze, dialog, install) and the timer (5 s after start, then every 6 hours).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "update_host.h"

namespace tivra::update {

inline constexpr uint64_t kFirstCheckDelaySecs = 5;
inline constexpr uint64_t kCheckPeriodSecs = 21600;
inline constexpr uint64_t kShowCheckIntervalSecs = 1800;
inline constexpr uint64_t kSnoozeSecs = 21600;

inline constexpr const char* kAppTitle = "티브라";
inline constexpr const char* kInstallNowLabel = "지금 설치";
inline constexpr const char* kLaterLabel = "나중에";

// The process-wide state of the automatic flow; written by atomic exchange, read by atomic load.
struct UpdateFlags {
  std::atomic<bool> checking{false};
  std::atomic<uint64_t> lastCheckSecs{0};
  std::atomic<uint64_t> snoozeUntilSecs{0};
};
UpdateFlags& processUpdateFlags();

// The dialog that offers version over current.
UpdateDialog updateDialog(const std::string& version, const std::string& current, bool parentMain);

// The gate: returns at once; starts a check thread unless one runs or, with a non-zero interval,
// the last check started less than minIntervalSecs ago. Callable from any thread; the check
// thread keeps its own reference to host.
void maybeCheckUpdate(const std::shared_ptr<UpdateHost>& host, UpdateFlags& flags, const std::string& reason, uint64_t minIntervalSecs);

// The check thread's body: one automatic check to its end, then CHECKING released.
void runUpdateCheck(UpdateHost& host, UpdateFlags& flags, const std::string& reason);

// The timer thread's body: "startup" after 5 s, then "periodic" every 21600 s. Never returns
// (unless host.sleepSecs throws).
void runPeriodicUpdateChecks(const std::shared_ptr<UpdateHost>& host, UpdateFlags& flags);

}  // namespace tivra::update
