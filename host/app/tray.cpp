// The tray icon with its menu; nothing is built yet.
#include "app/tray.h"

namespace tivra::host {

Status build_tray(Application&) { return Ok(); }

}  // namespace tivra::host
