// Semantic versions (major.minor.patch, optional pre-release and build parts): strict reading
// and the precedence order, in which build metadata counts for nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::update {

struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers; empty for a release
  std::string build;             // kept, never compared
};

// nullopt for anything that is not a well-formed semantic version (no leading "v", no blanks,
// no leading zeros in numbers, no empty identifiers).
std::optional<SemVer> parseSemVer(std::string_view text);

// -1, 0 or 1 by semantic-version precedence.
int compareSemVer(const SemVer& a, const SemVer& b);

}  // namespace tivra::update
