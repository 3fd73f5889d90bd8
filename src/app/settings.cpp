// The settings dialog's pages.
#include "app/app.h"

namespace tivra {

bool App::escSettingsPage() { return false; }

}  // namespace tivra
