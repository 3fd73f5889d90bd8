/*
 * Compares two UTF-8 texts in Korean order without a locale library. Both texts are decoded in
 * step, each code point becomes a 64-bit key, and the first pair of unequal keys decides. A
 * difference that the keys hide, such as Latin case, is remembered and counts only when both texts
 * end together.
 */
#include "lib/text/kocollate.h"

#include <cstdint>

namespace tivra {
namespace {

char32_t nextCp(std::string_view s, size_t& i) {
  unsigned char c = s[i];
  char32_t cp;
  int len;
  if (c < 0x80) { cp = c; len = 1; }
  else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
  else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
  else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
  else { ++i; return 0xFFFD; }
  // A sequence cut off by the end of the text takes all remaining bytes as one U+FFFD, so i never
  // passes s.size().
  if (i + len > s.size()) { i = s.size(); return 0xFFFD; }
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

bool isHangulSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }
bool isCompatJamo(char32_t c) { return c >= 0x3131 && c <= 0x318E; }

// Primary key: script class in the high bits, the ordering value below.
uint64_t primary(char32_t c) {
  if (c >= '0' && c <= '9') return (1ull << 32) | c;
  if (c >= 'a' && c <= 'z') return (2ull << 32) | c;
  if (c >= 'A' && c <= 'Z') return (2ull << 32) | (c + 32);
  if (isCompatJamo(c)) return (4ull << 32) | c;
  if (isHangulSyllable(c)) return (5ull << 32) | c;
  if (c >= 0x1100 && c <= 0x11FF) return (4ull << 32) | c;
  bool letterish = c >= 0x00C0 && !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F) &&
                   !(c >= 0xFF00 && c <= 0xFF0F);
  if (letterish) return (3ull << 32) | c;
  return (0ull << 32) | c;  // spaces, punctuation and symbols first
}

}  // namespace

int koCompare(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  int tie = 0;
  while (i < a.size() && j < b.size()) {
    char32_t ca = nextCp(a, i), cb = nextCp(b, j);
    uint64_t pa = primary(ca), pb = primary(cb);
    if (pa != pb) return pa < pb ? -1 : 1;
    if (tie == 0 && ca != cb) {
      bool la = ca >= 'a' && ca <= 'z', lb = cb >= 'a' && cb <= 'z';
      tie = la && !lb ? -1 : (!la && lb ? 1 : (ca < cb ? -1 : 1));
    }
  }
  // Length outranks the remembered tie: "a" against "AB" gives -1 because it ends first, whatever
  // the case.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return tie;
}

}  // namespace tivra
