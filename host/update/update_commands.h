// The page's update commands: check_update (is there a newer release?) and install_update
// (download, verify and install it now). Both run on a worker thread, never on the event loop.
#pragma once
#include <optional>
#include <string>

#include "update_host.h"
#include "updater.h"

namespace tivra::update {

// A command's answer: a JSON value (ok) or a failure text.
struct CommandAnswer {
  bool ok = false;
  std::string value;  // JSON text when ok, else the failure text
};

// {"version":…,"current":…,"body":…|null,"date":…|null}, compact.
std::string updateInfoJson(const UpdateRecord& record);

// null when up to date, an UpdateInfo when a newer release exists, else the failure text.
CommandAnswer checkUpdateCommand(UpdateHost& host);

// false when no newer release exists (nothing was installed), the failure text when a step fails;
// none when the installer was started (the program restarts or has ended).
std::optional<CommandAnswer> installUpdateCommand(UpdateHost& host);

}  // namespace tivra::update
