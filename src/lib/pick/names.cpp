// Product names as product choice reads them (see names.h).
#include "lib/pick/names.h"

#include "lib/text/regex.h"

namespace tivra {

namespace {
// Strength units, longest first so that "mg" is never read as "g".
#define TIVRA_STRENGTH_UNITS \
  "마이크로그램|마이크로그람|밀리그램|밀리그람|미리그램|미리그람|그램|그람|단위|mcg|㎎|㎍|μg|µg|mg|ml|㎖|iu|g|%"
}  // namespace

namespace {
// One pass of removing every bracket group that holds no bracket itself, as the pattern
// /\([^()\[\]]*\)|\[[^()\[\]]*\]/g would; false when there was none.
bool removeInnermostGroups(std::string& s) {
  std::string out;
  size_t open = std::string::npos, kept = 0;
  bool removed = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '(' || c == '[') {
      open = i;
    } else if (c == ')' || c == ']') {
      if (open != std::string::npos && s[open] == (c == ')' ? '(' : '[')) {
        out.append(s, kept, open - kept);
        kept = i + 1;
        removed = true;
      }
      open = std::string::npos;
    }
  }
  if (!removed) return false;
  out.append(s, kept, std::string::npos);
  s = std::move(out);
  return true;
}

// Length of the JavaScript white space character at s[i] (UTF-8), 0 when there is none.
size_t spaceAt(std::string_view s, size_t i) {
  unsigned char c = s[i];
  if (c == ' ' || (c >= 9 && c <= 13)) return 1;
  auto at = [&](size_t k) -> unsigned char { return i + k < s.size() ? s[i + k] : 0; };
  if (c == 0xC2 && at(1) == 0xA0) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;
  if (c == 0xE2 && at(1) == 0x80 && (at(2) <= 0x8A || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF) && at(2) >= 0x80)
    return 3;
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
  if (c == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return 3;
  return 0;
}
}  // namespace

std::string withoutSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (size_t n = spaceAt(s, i)) {
      i += n;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string bareName(std::string_view name) {
  std::string s(name);
  for (int pass = 0; pass < 4 && removeInnermostGroups(s); ++pass) {
  }
  return withoutSpaces(s);
}

std::string brandStem(const Product& p) {
  static const JsRegex strength =
      JsRegex::literal(R"(\d+(?:[.,]\d+)*\s*(?:)" TIVRA_STRENGTH_UNITS ")?", "gi");
  std::string bare = bareName(productDisplayName(p));
  return withoutSpaces(strength.replace(bare, ""));
}

bool sameFamily(const Product& a, const Product& b) {
  std::string sa = brandStem(a);
  if (sa.empty() || sa != brandStem(b)) return false;
  return a.maker.empty() || b.maker.empty() || a.maker == b.maker;
}

bool nameHasStrength(std::string_view name) {
  static const JsRegex re =
      JsRegex::literal(R"(\d(?:[.,]?\d)*\s*(?:)" TIVRA_STRENGTH_UNITS R"()|(?:정|캡슐|캅셀)\d)", "i");
  return re.test(name);
}

}  // namespace tivra
