// Starting a verified update package on Linux: the bytes go to a private temporary folder as an
// executable file, which is started detached with the install switches and this program's arguments.
#pragma once
#include <string>
#include <vector>

#include "outcome.h"
#include "updater.h"

namespace tivra::update {

// Writes the package and starts it; gives its process id. args follow the package's path.
Outcome<int> spawnPackage(const std::string& package, const std::vector<std::string>& args);

// This program's command-line arguments after the program name.
std::vector<std::string> ownArguments();

// The real installer start: spawnPackage with the mode switches and ownArguments(), then the
// process ends with exit code 0. Returns only with a failure.
class LinuxInstallerStarter final : public InstallerStarter {
 public:
  Status startInstaller(const std::string& package, PackageKind kind,
                        const std::vector<std::string>& modeArgs) override;
};

}  // namespace tivra::update
