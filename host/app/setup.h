// The setup step, run once when the event loop is ready: hot key, tray, window "main" with
// its page, placement, the first show and the update timer.
#pragma once
#include "app/application.h"

namespace tivra::host {

inline constexpr const char* kDeferSplashScript = "window.__TIVRA_DEFER_SPLASH__ = true;";

// The attributes with which window "main" is created.
WindowAttributes main_window_attributes(bool start_hidden);
// Setup; the error of the first step that failed.
Status setup(Application& app, bool start_hidden);

}  // namespace tivra::host
