// Product names as product choice reads them (see names.h).
#include "lib/pick/names.h"

#include "lib/regex.h"

namespace tivra {

namespace {
// Strength units, longest first so that "mg" is never read as "g".
#define TIVRA_STRENGTH_UNITS \
  "마이크로그램|마이크로그람|밀리그램|밀리그람|미리그램|미리그람|그램|그람|단위|mcg|㎎|㎍|μg|µg|mg|ml|㎖|iu|g|%"
}  // namespace

std::string bareName(std::string_view name) {
  static const JsRegex group = JsRegex::literal(R"(\([^()\[\]]*\)|\[[^()\[\]]*\])", "g");
  static const JsRegex spaces = JsRegex::literal(R"(\s+)", "g");
  std::string s(name);
  for (int pass = 0; pass < 4; ++pass) {
    std::string next = group.replace(s, "");
    if (next == s) break;
    s = std::move(next);
  }
  return spaces.replace(s, "");
}

std::string brandStem(const Product& p) {
  static const JsRegex strength =
      JsRegex::literal(R"(\d+(?:[.,]\d+)*\s*(?:)" TIVRA_STRENGTH_UNITS ")?", "gi");
  std::string bare = bareName(productDisplayName(p));
  return bareName(strength.replace(bare, ""));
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
