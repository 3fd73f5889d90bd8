// The release description ("latest.json") that the update endpoint answers: version, notes,
// date and the package address and signature for this platform.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outcome.h"
#include "rfc3339.h"
#include "semver.h"

namespace tivra::update {

inline constexpr const char* kInvalidRelease = "Could not fetch a valid release JSON from the remote";

struct PackageRef {
  std::string url;
  std::string signature;
};

struct Release {
  std::string version;
  SemVer semver;
  std::optional<std::string> notes;
  std::optional<DateTime> date;
  std::vector<std::pair<std::string, PackageRef>> platforms;  // "platforms" entries with url and signature
  bool hasPlatforms = false;
  std::optional<PackageRef> single;                           // top-level "url" and "signature"
};

// Reads a description. Fails with kInvalidRelease on malformed JSON, a missing or malformed
// version, or an optional field of the wrong form (notes not a string, pub_date not RFC 3339).
Result<Release> readRelease(std::string_view json);

// This build's platform keys, most specific first ("linux-x86_64-appimage", "linux-x86_64").
std::vector<std::string> platformKeys();

// The package for the first key present in "platforms"; the top-level fields when "platforms" is absent.
Result<PackageRef> pickPackage(const Release& release, const std::vector<std::string>& keys);

}  // namespace tivra::update
