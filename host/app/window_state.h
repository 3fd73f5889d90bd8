// The window-state store: the size and position of each window in ".window-state.json" in the
// configuration directory, restored when a window is created and written on request.
#pragma once
#include <optional>

#include "app/application.h"
#include "app/geometry.h"

namespace tivra::host {

// Writes {label: {x, y, width, height}} for every window (physical pixels); keeps the entries
// of windows that do not exist now.
Status window_state_save(Application& app);
// Gives a new window its saved size and position, when the file has them.
void window_state_restore(Application& app, Window& window);
// The saved geometry of window "main": x, y, width and height, each a JSON integer (no fraction,
// no exponent) in the signed 64-bit range, width and height at least 1. Any missing or damaged
// part of the file, or a file that cannot be read, gives none.
std::optional<SavedGeometry> saved_geometry(Application& app);

}  // namespace tivra::host
