// The account page of the settings, opened from the AI dialog.
#include "app/app.h"

namespace tivra {

void App::openAccount(bool) {
  state_.settings = true;
  render();
}

}  // namespace tivra
