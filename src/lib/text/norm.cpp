// NFKC through utf8proc, JavaScript lower case and the search normaliser.
#include "lib/text/norm.h"

#include <cstdlib>
#include <vector>

#include <utf8proc.h>

namespace tivra {
namespace {

// UTF-8 to code points; an invalid byte reads as U+FFFD, as the UTF-16 helper does.
std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                                          static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    if (n <= 0) {
      out.push_back(0xFFFD);
      ++i;
    } else {
      out.push_back(static_cast<char32_t>(cp));
      i += static_cast<size_t>(n);
    }
  }
  return out;
}

void append(std::string& out, char32_t c) {
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

bool isCompatLetter(char32_t c) { return c >= 0x3131 && c <= 0x318E; }
bool isSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

void appendNfkc(std::string& out, const std::string& run) {
  utf8proc_uint8_t* res = nullptr;
  utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(run.data()),
                                    static_cast<utf8proc_ssize_t>(run.size()), &res,
                                    static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT));
  if (n < 0) {
    out += run;  // not reachable with valid UTF-8; keep the text rather than lose it
  } else {
    out.append(reinterpret_cast<const char*>(res), static_cast<size_t>(n));
  }
  std::free(res);
}

bool isCased(char32_t c) {
  auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  if (cat == UTF8PROC_CATEGORY_LU || cat == UTF8PROC_CATEGORY_LL || cat == UTF8PROC_CATEGORY_LT) return true;
  auto i = static_cast<utf8proc_int32_t>(c);
  return utf8proc_tolower(i) != i || utf8proc_toupper(i) != i;
}

bool isCaseIgnorable(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_ME: case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_SK:
      return true;
    default:
      break;
  }
  static const char32_t mid[] = {0x27, 0x2E, 0x3A, 0xB7, 0x387, 0x55F, 0x5F4, 0x2018, 0x2019,
                                 0x2024, 0x2027, 0xFE13, 0xFE52, 0xFE55, 0xFF07, 0xFF0E, 0xFF1A};
  for (char32_t m : mid)
    if (c == m) return true;
  return false;
}

// Capital sigma becomes final sigma at the end of a word (JavaScript's Final_Sigma condition).
bool finalSigma(const std::u32string& s, size_t i) {
  size_t j = i;
  bool before = false;
  while (j > 0) {
    --j;
    if (isCaseIgnorable(s[j])) continue;
    before = isCased(s[j]);
    break;
  }
  if (!before) return false;
  for (size_t k = i + 1; k < s.size(); ++k) {
    if (isCaseIgnorable(s[k])) continue;
    return !isCased(s[k]);
  }
  return true;
}

void appendLower(std::string& out, const std::u32string& s, size_t i) {
  char32_t c = s[i];
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  } else if (c == 0x130) {
    out += "i\xCC\x87";  // capital I with dot above: "i" and a combining dot
  } else if (c == 0x3A3) {
    append(out, finalSigma(s, i) ? 0x3C2 : 0x3C3);
  } else {
    append(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
  }
}

bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isJsSpace(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::string nfkcAll(std::string_view s) {
  std::string out;
  appendNfkc(out, std::string(s));
  return out;
}

std::string nfkc(std::string_view s) {
  bool needed = false;
  for (unsigned char b : s)
    if (b >= 0x80) { needed = true; break; }
  if (!needed) return std::string(s);
  std::u32string cps = decode(s);
  needed = false;
  for (char32_t c : cps)
    if (c >= 0x80 && !isSyllable(c) && !isCompatLetter(c)) { needed = true; break; }
  if (!needed) return std::string(s);
  std::string out, run;
  out.reserve(s.size());
  for (char32_t c : cps) {
    if (isCompatLetter(c)) {
      if (!run.empty()) appendNfkc(out, run), run.clear();
      append(out, c);
    } else {
      append(run, c);
    }
  }
  if (!run.empty()) appendNfkc(out, run);
  return out;
}

std::string jsLower(std::string_view s) {
  bool ascii = true;
  for (unsigned char b : s)
    if (b >= 0x80) { ascii = false; break; }
  std::string out;
  out.reserve(s.size());
  if (ascii) {
    for (char c : s) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    return out;
  }
  std::u32string cps = decode(s);
  for (size_t i = 0; i < cps.size(); ++i) appendLower(out, cps, i);
  return out;
}

namespace {

// Lower-cases the ASCII capitals of text already normalised, and drops its separators and the
// points not between two digits, when its separators are all ASCII (the same rule as below, on
// bytes: a neighbour that is part of a longer character is no digit). Written into sized buffers:
// a character appended at a time costs a call each in WebAssembly, and this runs for every name.
std::string lowerWithoutSeparators(std::string_view s) {
  std::string kept(s.size(), '\0');
  size_t n = 0;
  for (char c : s) {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || c == '-' || c == '_' || c == '(' || c == ')') continue;
    kept[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  std::string out(n, '\0');
  size_t m = 0;
  for (size_t i = 0; i < n; ++i) {
    if (kept[i] == '.' && !(i > 0 && isAsciiDigit(static_cast<unsigned char>(kept[i - 1])) && i + 1 < n &&
                            isAsciiDigit(static_cast<unsigned char>(kept[i + 1]))))
      continue;
    out[m++] = kept[i];
  }
  out.resize(m);
  return out;
}

// True when the text is made only of ASCII, Hangul syllables and compatibility letters (well-formed
// UTF-8): NFKC and lower case change nothing but ASCII capitals, and every separator is ASCII.
bool plainKorean(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    if ((b & 0xF0) != 0xE0 || i + 2 >= s.size()) return false;
    unsigned char b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
    char32_t c = (static_cast<char32_t>(b & 0x0F) << 12) | (static_cast<char32_t>(b1 & 0x3F) << 6) | (b2 & 0x3F);
    if (!isSyllable(c) && !isCompatLetter(c)) return false;
    i += 3;
  }
  return true;
}

}  // namespace

std::string norm(std::string_view s) {
  // The common case (names and words of the records, typed queries) without decoding.
  if (plainKorean(s)) return lowerWithoutSeparators(s);
  return normGeneral(s);
}

std::string normGeneral(std::string_view s) {
  std::u32string cps = decode(jsLower(nfkc(s)));
  std::u32string kept;
  kept.reserve(cps.size());
  for (char32_t c : cps) {
    if (isJsSpace(c) || c == '-' || c == '_' || c == '(' || c == ')' || c == 0xFF08 || c == 0xFF09) continue;
    kept.push_back(c);
  }
  std::string out;
  out.reserve(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i] == '.' && !(i > 0 && isAsciiDigit(kept[i - 1]) && i + 1 < kept.size() && isAsciiDigit(kept[i + 1])))
      continue;
    append(out, kept[i]);
  }
  return out;
}

}  // namespace tivra
