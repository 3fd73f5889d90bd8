/*
 * Converts text between UTF-8, UTF-16 and code points, and measures and slices UTF-8 text in
 * UTF-16 units. toU16 and toU8 hold the decoding and encoding rules; the slice and code point
 * functions pass through them, so malformed input is replaced the same way there. u16Length works
 * from the lead bytes alone and builds no converted copy. The functions share no state and can be
 * called in any order.
 */
#include "lib/text/utf16.h"

#include <algorithm>

namespace tivra {

// Reserving one unit per byte is enough: sequences of one to three bytes give one unit, and four
// bytes give two.
std::u16string toU16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = s[i];
    char32_t cp;
    size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out.push_back(0xFFFD); ++i; continue; }
    // A sequence cut off by the end of the text gives up one byte at a time: a final E2 82 becomes
    // two U+FFFD, one for each byte.
    if (i + len > n) { out.push_back(0xFFFD); ++i; continue; }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (d & 0x3F);
    }
    // The bit patterns alone let through overlong forms, surrogates and values past U+10FFFF. C0
    // 80, for instance, decodes to 0, which is below 0x80 and so refused. Only the lead byte is
    // skipped, so a valid character right after it is still read.
    if (!ok || (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // U+1F600 less 0x10000 is 0xF600; its top bits 0x3D and low ten bits 0x200 give D83D DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string toU8(std::u16string_view s) {
  // The length first, then the bytes written into a buffer of that size: a byte appended at a time
  // costs a call each in WebAssembly, and a buffer of the longest size is three times the memory.
  size_t len = 0;
  // This pass must count exactly the bytes the second one writes, since out is filled by index and
  // not grown. Both use the same test for a surrogate pair and step over its second half.
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c < 0x80) len += 1;
    else if (c < 0x800) len += 2;
    else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) len += 4, ++i;
    else len += 3;  // the rest of the plane, and a lone surrogate's replacement character
  }
  std::string out(len, '\0');
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) out[n++] = static_cast<char>(cp);
    else if (cp < 0x800) {
      out[n++] = static_cast<char>(0xC0 | (cp >> 6));
      out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out[n++] = static_cast<char>(0xE0 | (cp >> 12));
      out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out[n++] = static_cast<char>(0xF0 | (cp >> 18));
      out[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

size_t u16Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    // Continuation bytes add nothing, so a character is counted once, at its lead byte; a lead
    // from F0 up stands for a surrogate pair and adds 2.
    if ((c & 0xC0) == 0x80) continue;
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

std::string u16Slice(std::string_view utf8, long start, long end) {
  std::u16string u = toU16(utf8);
  long n = static_cast<long>(u.size());
  // With n = 5, -2 becomes 3, -9 becomes 0 and 8 becomes 5. The default end is the largest long
  // and so comes down to n.
  auto clamp = [n](long v) { return v < 0 ? std::max(0L, n + v) : std::min(v, n); };
  long a = clamp(start), b = clamp(end);
  if (b <= a) return {};
  // A cut between the halves of a surrogate pair leaves a lone half, which toU8 writes as U+FFFD.
  return toU8(std::u16string_view(u).substr(a, b - a));
}

std::u32string toU32(std::string_view utf8) {
  std::u16string u = toU16(utf8);
  std::u32string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    char16_t c = u[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (u[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string fromU32(std::u32string_view cps) {
  std::u16string u;
  u.reserve(cps.size());
  for (char32_t c : cps) {
    if (c >= 0x10000) {
      u.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      u.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      u.push_back(static_cast<char16_t>(c));
    }
  }
  return toU8(u);
}

}  // namespace tivra
