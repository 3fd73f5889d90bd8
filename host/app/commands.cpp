// The host's native command table; no command is answered yet.
#include "app/commands.h"

namespace tivra::host {

bool dispatch_command(Application&, BridgeCall&) { return false; }

}  // namespace tivra::host
