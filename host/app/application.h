// The application handle that every host operation receives: the platform, the application
// context and what the start-up services were given. It lives for the whole process.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tivra::host {

struct AppContext;

inline constexpr const char* kMainLabel = "main";
inline constexpr const char* APP_TITLE = "티브라";
inline constexpr const char* kShownEvent = "om-sel://shown";
inline constexpr const char* kWindowStateFile = ".window-state.json";

struct Application {
  explicit Application(Platform& p) : platform(p) {}
  Platform& platform;
  std::shared_ptr<const AppContext> context;
  std::vector<std::string> autostart_args;  // the launch arguments of a start at logon
  std::string window_state_file;            // the window-state store's file name
  WindowPtr main_window() { return platform.window_get(kMainLabel); }
};

}  // namespace tivra::host
