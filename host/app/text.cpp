// Trimming by the Unicode White_Space property and code-point counting over UTF-8.
#include "app/text.h"

namespace tivra::host {

static bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes the character starting at i; sets len to its byte length (1 for a stray byte).
static char32_t decode_at(std::string_view s, size_t i, size_t& len) {
  unsigned char b = (unsigned char)s[i];
  int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  len = 1;
  if (n == 0) return b;
  if (n < 0 || i + size_t(n) >= s.size()) return 0xFFFD;
  char32_t c = b & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char cb = (unsigned char)s[i + k];
    if ((cb & 0xC0) != 0x80) {
      len = 1;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  len = size_t(n) + 1;
  return c;
}

std::string trim_white_space(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t len;
    char32_t c = decode_at(s, begin, len);
    if (!is_white_space(c)) break;
    begin += len;
  }
  size_t end = begin;
  for (size_t i = begin; i < s.size();) {
    size_t len;
    char32_t c = decode_at(s, i, len);
    i += len;
    if (!is_white_space(c)) end = i;
  }
  return std::string(s.substr(begin, end - begin));
}

size_t code_points(std::string_view s) {
  size_t n = 0;
  for (unsigned char b : s)
    if ((b & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace tivra::host
