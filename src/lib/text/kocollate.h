// Korean ordering, one comparator for every list the screens sort "in Korean order":
// symbols and spaces, then digits, then Latin letters (case-insensitive), then other scripts,
// then Hangul (compatibility jamo, then syllables by code point, which is dictionary order).
#pragma once
#include <string_view>

namespace tivra {

// Negative, zero or positive as a sorts before, equal to, or after b. Texts that differ only by
// Latin case order lower case first; otherwise equal keys fall back to code points.
int koCompare(std::string_view a, std::string_view b);

struct KoLess {
  bool operator()(std::string_view a, std::string_view b) const { return koCompare(a, b) < 0; }
};

}  // namespace tivra
