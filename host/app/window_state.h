// The window-state store: the size and position of each window in ".window-state.json" in the
// configuration directory, restored when a window is created and written on request.
#pragma once
#include "app/application.h"

namespace tivra::host {

// Writes {label: {x, y, width, height}} for every window (physical pixels); keeps the entries
// of windows that do not exist now.
Status window_state_save(Application& app);
// Gives a new window its saved size and position, when the file has them.
void window_state_restore(Application& app, Window& window);

}  // namespace tivra::host
