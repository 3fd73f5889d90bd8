// MD5 digest, for the text-store keys of the synthetic label and dictionary files
// (the first ten hexadecimal digits of the digest of the stored text).
#pragma once
#include <string>
#include <string_view>

namespace tivra::gen {

std::string md5Hex(std::string_view data);
// The text-store key of a stored string.
inline std::string textKey(std::string_view text) { return md5Hex(text).substr(0, 10); }

}  // namespace tivra::gen
