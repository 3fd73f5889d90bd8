// Substring search that stays fast over long Korean text: std::string::find looks for the first byte
// and compares from there, and the lead bytes of Hangul syllables in UTF-8 repeat at nearly every
// character; Boyer-Moore-Horspool skips ahead by up to the needle's length instead.
#pragma once
#include <string_view>

namespace tivra {

// The byte offset of the first occurrence of needle in hay at or after `from`, or npos.
size_t findText(std::string_view hay, std::string_view needle, size_t from = 0);

}  // namespace tivra
