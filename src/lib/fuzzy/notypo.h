// The look-alike name pairs of data/noTypo.json: names that must never be corrected into each other.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/appdata.h"

namespace tivra {

struct NoTypoPair {
  std::string a, b;
  bool operator==(const NoTypoPair&) const = default;
};

// The `pairs` of the pair file (or a bare list of pairs). Malformed text gives no pairs; an entry
// that is not a list of two texts is skipped.
std::vector<NoTypoPair> readNoTypoPairs(std::string_view json);
// The pairs of the bundle's `no_typo` member; none when the file was missing.
std::vector<NoTypoPair> noTypoPairs(const AppData& data);

}  // namespace tivra
