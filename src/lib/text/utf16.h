// text/: text as the rules count it: UTF-16 units, the normaliser, Korean order, JavaScript regexes and numbers, number typography.
// UTF-8 <-> UTF-16 conversion. The rules count, slice and index text in UTF-16 code units,
// as the page's JavaScript did; storage and HTML are UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace tivra {

// Invalid UTF-8 bytes become U+FFFD.
std::u16string toU16(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string toU8(std::u16string_view utf16);
// Length in UTF-16 code units (JavaScript's String#length).
size_t u16Length(std::string_view utf8);
// Code points of UTF-8 text (invalid bytes become U+FFFD), and back.
std::u32string toU32(std::string_view utf8);
std::string fromU32(std::u32string_view cps);
// JavaScript's String#slice on UTF-16 units, returned as UTF-8; negative indexes count from the end.
std::string u16Slice(std::string_view utf8, long start, long end = (long)(~0UL >> 1));

}  // namespace tivra
