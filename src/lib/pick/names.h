// Product names as product choice reads them: the bare name, the brand stem shared by the
// strengths of one brand, and whether a name already states its strength.
#pragma once
#include <string>
#include <string_view>

#include "lib/data/records.h"

namespace tivra {

// The name without parenthesised or bracketed groups (innermost first, four passes) and spaces.
std::string bareName(std::string_view name);
// The text without JavaScript white space.
std::string withoutSpaces(std::string_view s);
// The bare display name (else name) without any strength: "리퀴시아정5밀리그램" -> "리퀴시아정".
std::string brandStem(const Product& p);
// Same stem (not empty) and, when both are known, the same maker.
bool sameFamily(const Product& a, const Product& b);
// A number with a strength unit, or "정"/"캡슐"/"캅셀" followed by a number ("덱사정0.5").
bool nameHasStrength(std::string_view name);

}  // namespace tivra
