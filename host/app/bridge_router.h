// Where a call of the injected bridge object goes: admitted only from the top frame of the
// host's own page scheme; framework operations through the permission table, host commands
// through the command table.
#pragma once
#include "app/startup.h"

namespace tivra::host {

inline constexpr const char* kPageScheme = "tivra";

// Whether a page address belongs to the host's own embedded pages.
bool is_local_page(const std::string& uri);
void route_bridge_call(Application& app, Builder& builder, BridgeCall call);
// The framework's window operations on the calling window; false when the key names none.
bool run_window_operation(Application& app, BridgeCall& call);

}  // namespace tivra::host
