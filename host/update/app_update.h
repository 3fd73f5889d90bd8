// The update flows on the running application: an update host over the platform interface and
// the application context's update settings, and the entry points the rest of the host calls.
#pragma once
#include <functional>
#include <string>

#include "app/application.h"
#include "update_host.h"

namespace tivra::host {
struct UpdaterSettings;
}

namespace tivra::update {

// The update client's settings: the context's endpoints, key and install mode, and its version.
UpdateSettings updateSettingsOf(const host::UpdaterSettings& updater, const std::string& version);

// Clock, threads, update log, dialog and restart from the platform; installers start through
// the platform's installer_start with the install switches and the program's own arguments.
class AppUpdateHost final : public UpdateHost, private InstallerStarter {
 public:
  explicit AppUpdateHost(host::Application& app) : app_(app) {}
  uint64_t nowUnixSecs() override;
  void sleepSecs(uint64_t secs) override;
  bool spawnDetached(std::function<void()> body) override;
  void logUpdate(const std::string& message) override;
  bool mainWindowVisible() override;
  bool askUser(const UpdateDialog& dialog) override;
  Result<std::unique_ptr<Updater>> newUpdater() override;
  void restart() override;
  // The settings every check and installation uses: the context's, or in a build with the test-server
  // switch, the address of TIVRA_UPDATE_TEST_ENDPOINT trusted through the CA file of
  // TIVRA_UPDATE_TEST_CA when the first is set (packages are still checked with the built-in key).
  UpdateSettings settings();

 private:
  Status startInstaller(const std::string& package, PackageKind kind,
                        const std::vector<std::string>& modeArgs) override;
  host::Application& app_;
};

}  // namespace tivra::update

namespace tivra::host {

// Bodies of the asynchronous commands check_update and install_update, run on a worker thread.
// check_update answers null or an UpdateInfo object; install_update answers false when there was
// nothing to install and does not answer once an installer has started. Failures answer the
// update service's text.
void check_update_command(Application& app, const std::function<void(Result<std::string>)>& answer);
void install_update_command(Application& app, const std::function<void(Result<std::string>)>& answer);

}  // namespace tivra::host
