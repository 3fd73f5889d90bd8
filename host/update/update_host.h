// What the update flows need from the host around them: clock and sleep, detached threads, the
// update log, the main window's visibility, the update dialog, a new update client, restart.
// The platform layer implements it; tests use a fake.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "outcome.h"
#include "updater.h"

namespace tivra::update {

// The native two-button question, OK-and-cancel layout.
struct UpdateDialog {
  std::string title;
  std::string message;
  std::string okLabel;
  std::string cancelLabel;
  bool parentMain = false;  // owned by window "main" (only when it exists and is visible)
};

class UpdateHost {
 public:
  virtual ~UpdateHost() = default;
  // Whole seconds since 1970 by the system clock; 0 before 1970.
  virtual uint64_t nowUnixSecs() = 0;
  virtual void sleepSecs(uint64_t secs) = 0;
  // Runs body on a new detached thread; false when no thread could be made.
  virtual bool spawnDetached(std::function<void()> body) = 0;
  // Appends one line with message to the update log of the application data directory;
  // never fails towards the caller.
  virtual void logUpdate(const std::string& message) = 0;
  // Whether window "main" exists and reports itself visible (a failed query counts as not visible).
  virtual bool mainWindowVisible() = 0;
  // Shows the dialog from the event loop and blocks the calling thread until it is answered:
  // true only for the OK button. Never called on the event-loop thread.
  virtual bool askUser(const UpdateDialog& dialog) = 0;
  // A new update client from the update settings of the application context.
  virtual Result<std::unique_ptr<Updater>> newUpdater() = 0;
  // Ends the event loop and starts the program again with the same arguments; does not return
  // on a real host.
  virtual void restart() = 0;
};

}  // namespace tivra::update
