// The automatic update flow.
#include "auto_check.h"

#include <limits>

namespace tivra::update {
namespace {

// Releases CHECKING however the flow ends.
struct CheckingRelease {
  UpdateFlags& flags;
  ~CheckingRelease() { flags.checking.exchange(false); }
};

// Runs with checking already set by maybeCheckUpdate. A return before the restart leaves a log
// entry saying why the flow stopped; exceptions pass out to runUpdateCheck.
void checkFlow(UpdateHost& host, UpdateFlags& flags, const std::string& reason) {
  // Stamped before the outcome is known, so a check that fails also holds back later triggers that
  // carry a minimum interval.
  flags.lastCheckSecs.exchange(host.nowUnixSecs());
  const std::string prefix = reason + ": ";
  auto updater = host.newUpdater();
  if (!updater) return host.logUpdate(prefix + "updater init failed: " + updater.error());
  auto found = updater.value()->check();
  if (!found) return host.logUpdate(prefix + "check failed: " + found.error());
  if (!found.value()) return host.logUpdate(prefix + "latest");
  const UpdateRecord& record = *found.value();
  host.logUpdate(prefix + "found " + record.version + " (current " + record.currentVersion + ")");

  // Tested after the check, so a snooze skips the dialog and the installation while the version
  // found is already logged.
  if (host.nowUnixSecs() < flags.snoozeUntilSecs.load()) return host.logUpdate(prefix + "snoozed (나중에)");

  if (!host.askUser(updateDialog(record.version, record.currentVersion, host.mainWindowVisible()))) {
    uint64_t now = host.nowUnixSecs();
    // A sum past the uint64_t maximum would wrap to a small time, so until then stays at now.
    // Normally now = 1000 gives 1000 + 21600 = 22600.
    uint64_t until = now > std::numeric_limits<uint64_t>::max() - kSnoozeSecs ? now : now + kSnoozeSecs;
    flags.snoozeUntilSecs.exchange(until);
    return host.logUpdate(prefix + "user chose later");
  }
  Status step = downloadAndInstall(*updater.value(), record);
  if (!step) return host.logUpdate(prefix + "install failed: " + step.error());
  host.logUpdate(prefix + "installed — restart");
  host.restart();
}

}  // namespace

UpdateFlags& processUpdateFlags() {
  static UpdateFlags flags;
  return flags;
}

UpdateDialog updateDialog(const std::string& version, const std::string& current, bool parentMain) {
  UpdateDialog d;
  d.title = std::string(kAppTitle) + " 업데이트";
  d.message = std::string(kAppTitle) + " " + version + " 가 나왔습니다 (현재 " + current +
              "). 지금 설치할까요? 설치가 끝나면 앱이 다시 시작됩니다.";
  d.okLabel = kInstallNowLabel;
  d.cancelLabel = kLaterLabel;
  d.parentMain = parentMain;
  return d;
}

void maybeCheckUpdate(const std::shared_ptr<UpdateHost>& host, UpdateFlags& flags, const std::string& reason,
                      uint64_t minIntervalSecs) {
  if (minIntervalSecs != 0) {
    uint64_t now = host->nowUnixSecs();
    uint64_t last = flags.lastCheckSecs.load();
    // A clock set back behind last counts as 0 elapsed instead of wrapping to a huge difference.
    // With last = 10000, now = 11000 and an interval of 1800, elapsed is 1000 and the trigger is
    // dropped.
    uint64_t elapsed = now > last ? now - last : 0;
    if (elapsed < minIntervalSecs) return;
  }
  // The exchange tests and sets in one step, so of two simultaneous triggers just one sees false
  // and goes on. Once the thread starts, the flag is its to clear, through CheckingRelease.
  if (flags.checking.exchange(true)) return;
  if (!host->spawnDetached([host, &flags, reason] { runUpdateCheck(*host, flags, reason); }))
    flags.checking.exchange(false);  // no thread: the next trigger may try again
}

void runUpdateCheck(UpdateHost& host, UpdateFlags& flags, const std::string& reason) {
  CheckingRelease release{flags};
  try {
    checkFlow(host, flags, reason);
  } catch (...) {
    // A flow that cannot go on (the event loop gone while the dialog was up) ends here;
    // CHECKING is released all the same so that later checks still run.
  }
}

void runPeriodicUpdateChecks(const std::shared_ptr<UpdateHost>& host, UpdateFlags& flags) {
  host->sleepSecs(kFirstCheckDelaySecs);
  maybeCheckUpdate(host, flags, "startup", 0);
  for (;;) {
    host->sleepSecs(kCheckPeriodSecs);
    maybeCheckUpdate(host, flags, "periodic", 0);
  }
}

}  // namespace tivra::update
