// The tray icon with its menu.
#pragma once
#include "app/application.h"

namespace tivra::host {

// Builds the menu and the tray icon; the first failure is returned.
Status build_tray(Application& app);

}  // namespace tivra::host
