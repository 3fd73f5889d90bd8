// Well-formed UTF-8 for everything the core writes out (JSON and HTML): each invalid byte sequence
// becomes one U+FFFD, as the browser's decoder reads it (the longest start of a sequence that could
// still have been valid counts as one), so text taken in byte for byte never leaves invalid.
#pragma once
#include <string>
#include <string_view>

namespace tivra {

// The length of the valid UTF-8 at the start of s (s.size() when all of it is valid).
size_t validUtf8Prefix(std::string_view s);
// s with every invalid sequence replaced by U+FFFD (s itself when valid).
std::string repairUtf8(std::string_view s);

}  // namespace tivra
