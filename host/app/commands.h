// The host's native command table: the commands that the page calls by name.
#pragma once
#include "app/application.h"

namespace tivra::host {

// Runs the named command and answers the call; false when no command has that name
// (the call is then left unanswered for the caller to refuse).
bool dispatch_command(Application& app, BridgeCall& call);

}  // namespace tivra::host
