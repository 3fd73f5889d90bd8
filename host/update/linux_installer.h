// Starting a verified update package on Linux: the bytes go to a private temporary folder as an
// executable file of the owner only, which is started in a session of its own.
#pragma once
#include <string>
#include <vector>

#include "outcome.h"

namespace tivra::update {

// Writes the package and starts it with args after its path; gives its process id.
Result<int> spawnPackage(const std::string& package, const std::vector<std::string>& args);

// The Linux back end's installer start: spawnPackage, then the process ends with exit code 0.
// Returns only with a failure.
Status startPackageAndExit(const std::string& package, const std::vector<std::string>& args);

}  // namespace tivra::update
