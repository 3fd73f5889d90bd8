/*
 * Gives C++ doubles the text forms, parsing and rounding of JavaScript numbers. Writing goes
 * through the double-conversion library, as shortest digits, plain decimals or a fixed number of
 * decimals, and the fixed form falls back to the shortest one for very large values. Reading first
 * trims JavaScript white space, then either demands that the whole text be a number or takes the
 * longest numeric start. Text that cannot be read yields NaN instead of an error, so callers have
 * to test for it. The only state kept is the converters, built once on first use.
 */
#include "lib/text/jsnum.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <double-conversion/double-conversion.h>

namespace tivra {
namespace dc = double_conversion;

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2. Comparing the fraction
// avoids adding 0.5 to x, which would round 0.49999999999999994 up to 1.
double jsRound(double x) {
  if (!std::isfinite(x)) return x;
  double r = std::floor(x);
  if (x - r >= 0.5) r += 1.0;
  // Keeps the sign of zero as Math.round does: -0.3 has floor -1 and fraction 0.7, so r reaches 0
  // and -0.0 is returned.
  if (r == 0 && std::signbit(x)) return -0.0;
  return r;
}

std::string jsString(double x) {
  char buf[64];
  dc::StringBuilder sb(buf, sizeof buf);
  dc::DoubleToStringConverter::EcmaScriptConverter().ToShortest(x, &sb);
  return std::string(sb.Finalize());
}

std::string jsPlainString(double x) {
  if (!std::isfinite(x)) return jsString(x);
  // Decimal notation over the whole double range: at most 309 integer digits or 324 decimals.
  char buf[400];
  dc::StringBuilder sb(buf, sizeof buf);
  // The limits -400 and 400 lie beyond the exponents a double can have, so exponent notation is
  // never chosen.
  static const dc::DoubleToStringConverter conv(dc::DoubleToStringConverter::UNIQUE_ZERO, "Infinity", "NaN", 'e',
                                                 -400, 400, 0, 0);
  conv.ToShortest(x, &sb);
  return std::string(sb.Finalize());
}

std::string jsToFixed(double x, int digits) {
  if (digits < 0) digits = 0;
  if (digits > 100) digits = 100;
  if (std::isnan(x)) return "NaN";
  // JavaScript's toFixed switches to the ordinary string form from 1e21; infinities leave here as
  // well.
  if (std::fabs(x) >= 1e21) return jsString(x);
  char buf[256];
  dc::StringBuilder sb(buf, sizeof buf);
  static const dc::DoubleToStringConverter conv(dc::DoubleToStringConverter::NO_FLAGS, "Infinity",
                                                 "NaN", 'e', -6, 21, 6, 0);
  // toFixed keeps the sign of a negative value that rounds to zero, but not of -0.
  double v = (x == 0) ? 0.0 : x;
  if (!conv.ToFixed(v, digits, &sb)) return jsString(x);
  return std::string(sb.Finalize());
}

namespace {
bool isJsSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Trims ASCII white space and the UTF-8 forms of U+00A0, U+FEFF and U+2000..U+200A etc.
std::string_view trimJs(std::string_view s) {
  // Returns the byte length of one white-space character at the front, or 0 if there is none,
  // which is what ends the trimming loop. Each size test must precede the indexing it guards.
  auto lead = [](std::string_view t) -> size_t {
    if (t.empty()) return 0;
    unsigned char c = t[0];
    if (isJsSpace(c)) return 1;
    if (t.size() >= 2 && c == 0xC2 && (unsigned char)t[1] == 0xA0) return 2;
    if (t.size() >= 3 && c == 0xEF && (unsigned char)t[1] == 0xBB && (unsigned char)t[2] == 0xBF) return 3;
    if (t.size() >= 3 && c == 0xE2 && (unsigned char)t[1] == 0x80 &&
        (((unsigned char)t[2] >= 0x80 && (unsigned char)t[2] <= 0x8A) || (unsigned char)t[2] == 0xA8 ||
         (unsigned char)t[2] == 0xA9 || (unsigned char)t[2] == 0xAF))
      return 3;
    if (t.size() >= 3 && c == 0xE3 && (unsigned char)t[1] == 0x80 && (unsigned char)t[2] == 0x80) return 3;
    if (t.size() >= 3 && c == 0xE2 && (unsigned char)t[1] == 0x81 && (unsigned char)t[2] == 0x9F) return 3;
    return 0;
  };
  auto trail = [](std::string_view t) -> size_t {
    if (t.empty()) return 0;
    unsigned char c = t.back();
    if (isJsSpace(c)) return 1;
    if (t.size() >= 2 && (unsigned char)t[t.size() - 2] == 0xC2 && c == 0xA0) return 2;
    // The full three-byte sequence is compared, because a last byte such as 0x80 can also end a
    // Hangul syllable, which must not be cut.
    if (t.size() >= 3) {
      unsigned char a = t[t.size() - 3], b = t[t.size() - 2];
      if (a == 0xEF && b == 0xBB && c == 0xBF) return 3;
      if (a == 0xE2 && b == 0x80 && ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF)) return 3;
      if (a == 0xE3 && b == 0x80 && c == 0x80) return 3;
      if (a == 0xE2 && b == 0x81 && c == 0x9F) return 3;
    }
    return 0;
  };
  for (size_t n; (n = lead(s)) > 0;) s.remove_prefix(n);
  for (size_t n; (n = trail(s)) > 0;) s.remove_suffix(n);
  return s;
}

// Accumulates in a double, so long input loses precision instead of wrapping round. "ff" in base
// 16 gives 15 * 16 + 15 = 255; one digit outside the radix makes the whole result NaN.
double parseRadix(std::string_view digits, int radix) {
  if (digits.empty()) return std::numeric_limits<double>::quiet_NaN();
  double v = 0;
  for (char ch : digits) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'z') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'Z') d = ch - 'A' + 10;
    else return std::numeric_limits<double>::quiet_NaN();
    if (d >= radix) return std::numeric_limits<double>::quiet_NaN();
    v = v * radix + d;
  }
  return v;
}
}  // namespace

double jsNumber(std::string_view text) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::string_view s = trimJs(text);
  // Empty or all-blank text counts as 0, as with Number(""); jsParseFloat gives NaN for it.
  if (s.empty()) return 0.0;
  // A bare "0x" is too short for this branch and ends as NaN in the character check below, as does
  // a signed "-0x10".
  if (s.size() > 2 && s[0] == '0') {
    char p = s[1] | 0x20;
    if (p == 'x') return parseRadix(s.substr(2), 16);
    if (p == 'o') return parseRadix(s.substr(2), 8);
    if (p == 'b') return parseRadix(s.substr(2), 2);
  }
  if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<double>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  // Only a StrDecimalLiteral remains: sign, digits, '.', digits, exponent.
  for (char ch : s)
    if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == 'e' || ch == 'E' || ch == '+' || ch == '-')) return nan;
  static const dc::StringToDoubleConverter conv(dc::StringToDoubleConverter::NO_FLAGS, nan, nan, nullptr,
                                                 nullptr);
  int used = 0;
  double v = conv.StringToDouble(s.data(), static_cast<int>(s.size()), &used);
  // Leftover characters mean the text was not one number, as in "1.2.3".
  if (used != static_cast<int>(s.size())) return nan;
  return v;
}

double jsParseFloat(std::string_view text) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::string_view s = trimJs(text);
  size_t i = 0;
  bool neg = false;
  // The sign is set aside and put back at the end, so "-0" still yields negative zero.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (s.substr(i).substr(0, 8) == "Infinity")
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  size_t start = i, digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // At least one digit is needed on either side of the point, so "." and "abc" are NaN.
  if (digits == 0) return nan;
  size_t end = i;
  // An exponent counts only when digits follow it: "5e" reads as 5, "5e+3mg" as 5000.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t k = j;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    if (k > j) end = k;
  }
  std::string num(s.substr(start, end - start));
  // Normalizes the edges before conversion: "5." becomes "5" and ".5" becomes "0.5".
  if (!num.empty() && num.back() == '.') num.pop_back();
  if (!num.empty() && num[0] == '.') num.insert(num.begin(), '0');
  static const dc::StringToDoubleConverter conv(dc::StringToDoubleConverter::ALLOW_TRAILING_JUNK, nan, nan,
                                                 nullptr, nullptr);
  int used = 0;
  double v = conv.StringToDouble(num.data(), static_cast<int>(num.size()), &used);
  return neg ? -v : v;
}

// NaN and both zeros are false; infinities are true.
bool jsTruthy(double x) { return x != 0 && !std::isnan(x); }

}  // namespace tivra
