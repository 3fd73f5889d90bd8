// The update service: builds a client from the update settings, asks the endpoint for the release
// description, downloads the package into memory, checks its signature and starts its installer.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outcome.h"
#include "package_kind.h"
#include "rfc3339.h"
#include "settings.h"

namespace tivra::update {

inline constexpr const char* kNoEndpoints = "Updater does not have any endpoints set.";
inline constexpr const char* kInsecureEndpoint =
    "The configured updater endpoint must use a secure protocol like `https`.";

// A newer release, as the check found it.
struct UpdateRecord {
  std::string version;
  std::string currentVersion;
  std::optional<std::string> notes;
  std::optional<DateTime> date;
  std::string downloadUrl;
  std::string signature;
  UpdateSettings settings;  // what the client was built with; download, check and install use it
};

// Starts a verified package's installer. On a real host a success ends the process (exit code 0)
// and this does not return; it returns only with a failure (or in tests).
class InstallerStarter {
 public:
  virtual ~InstallerStarter() = default;
  virtual Status startInstaller(const std::string& package, PackageKind kind,
                                const std::vector<std::string>& modeArgs) = 0;
};

// One update client; a new one per check or command.
class Updater {
 public:
  virtual ~Updater() = default;
  // none when the announced version is not newer than the running one
  virtual Result<std::optional<UpdateRecord>> check() = 0;
  virtual Result<std::string> download(const UpdateRecord& record) = 0;
  virtual Status verify(const UpdateRecord& record, const std::string& package) = 0;
  virtual Status install(const UpdateRecord& record, const std::string& package) = 0;
};

// Download, signature check and installer start, stopping at the first failure; the package
// bytes live only inside this call.
Status downloadAndInstall(Updater& updater, const UpdateRecord& record);

// The real client over HTTPS; fails with kNoEndpoints or kInsecureEndpoint without any network.
// starter must outlive the client.
Result<std::unique_ptr<Updater>> newUpdater(const UpdateSettings& settings, InstallerStarter& starter);

// The product token sent as User-Agent.
std::string updaterUserAgent(const UpdateSettings& settings);

}  // namespace tivra::update
