// encodeURIComponent over UTF-8 bytes.
#include "lib/server/url.h"

#include <cstring>

namespace tivra {

std::string encodeUriComponent(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Taking bytes as unsigned keeps those from 0x80 up positive, so c >> 4 stays within 0 to 15 as
  // an index into hex.
  for (unsigned char c : text) {
    // strchr also matches the string's closing zero, so without c != 0 a NUL byte would be kept
    // instead of becoming %00.
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                (c != 0 && std::strchr("-_.!~*'()", c) != nullptr);
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace tivra
