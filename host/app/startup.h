// Start-up of the host: the command line, the web-view runtime check, the services in their
// fixed order, the application context on its own thread, the build and the event loop.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"

namespace tivra::host {

struct EmbeddedFiles;

inline constexpr const char* WEBVIEW2_DOWNLOAD_URL = "https://developer.microsoft.com/microsoft-edge/webview2/";
inline constexpr const char* RUNTIME_DIR_VARS[] = {"ProgramFiles(x86)", "LOCALAPPDATA"};
inline constexpr const char* RUNTIME_REG_ROOTS[] = {"HKLM\\SOFTWARE\\WOW6432Node", "HKLM\\SOFTWARE", "HKCU\\Software"};
inline constexpr const char* RUNTIME_CLIENT_KEY =
    "\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr size_t kContextStackSize = 8 * 1024 * 1024;
inline constexpr int kExitStartFailed = 101;

// True when an argument after the program's own path is exactly "--hidden".
bool start_hidden_from(const std::vector<std::string>& args);
// Whether the system web view is installed (or linked by the back end).
bool webview_runtime_present(Platform& platform);
// The warning box and the download page.
void warn_runtime_missing(Platform& platform);

// The application framework's builder: services set up in registration order, then handlers.
enum class BuildOutcome { Built, HandedOver };
struct Service {
  std::string name;
  // Its own set-up during the build; HandedOver ends this launch.
  std::function<Result<BuildOutcome>(Application&)> setup;
};
struct Builder {
  std::vector<Service> services;
  std::function<bool(Application&, BridgeCall&)> commands;  // handled or not
  std::function<Status(Application&)> setup;
  std::function<void(Application&, Window&, WindowEvent&)> window_event;
};
// The builder with the eight services and three handlers of the host, in their order.
Builder host_builder(bool start_hidden);
// Creates the application: the services' set-up in order, then the page source and handlers.
Result<BuildOutcome> app_build(Application& app, Builder& builder);

// What a run makes that lives as long as the platform may call it: the application and its builder
// (the platform's handlers point at them). The caller owns it and keeps it beyond the platform.
struct HostRun {
  std::unique_ptr<Application> app;
  std::unique_ptr<Builder> builder;
};

// The host's entry point; answers the process exit code.
int run(Platform& platform, const EmbeddedFiles& files, HostRun& keep);

}  // namespace tivra::host
