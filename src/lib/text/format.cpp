// Number and unit typography of the formatting module (see format.h).
#include "lib/text/format.h"

#include <cmath>

#include "lib/calc/round.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"

namespace tivra::format {

namespace {
// Folds ASCII letters only; the bytes of "μ" and "㎖" pass through unchanged, so unitWord can
// compare them literally.
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string withCommas(const std::string& digits) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in where the digits still to come are a multiple of three: in "1080", at i = 1,
    // three remain, giving "1,080". The input must be bare digits, so num removes sign and
    // fraction first.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Matching ignores ASCII case, but an unknown unit is returned with its original letters, so "mEq"
// stays "mEq".
std::string unitWord(std::string_view part) {
  std::string p = lower(part);
  if (p == "cc" || p == "ml" || p == "㎖") return "mL";
  if (p == "μg" || p == "µg" || p == "ug") return "mcg";
  if (p == "u" || p == "iu" || p == "unit" || p == "units") return "단위";
  return std::string(part);
}
}  // namespace

std::string num(double n) {
  if (!std::isfinite(n)) return "—";
  std::string s = jsString(cleanFloat(std::fabs(n)));
  // Exponent notation must not reach the screen. From 1e21 up jsToFixed itself answers with an
  // exponent, and jsPlainString then writes out the full digits.
  if (s.find('e') != std::string::npos) {
    s = jsToFixed(std::fabs(n), 6);
    if (s.find('e') != std::string::npos) s = jsPlainString(std::fabs(n));
  }
  std::string intPart = s, frac;
  if (auto dot = s.find('.'); dot != std::string::npos) {
    intPart = s.substr(0, dot);
    frac = s.substr(dot + 1);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
  }
  std::string out = withCommas(intPart);
  if (!frac.empty()) out += "." + frac;
  // A value that writes as zero carries no sign ("-0" is not a number anyone measures).
  if (n < 0 && out != "0") out = "-" + out;
  return out;
}

std::string unit(std::string_view u) {
  std::string out;
  size_t start = 0;
  // Each slash is copied between the parts, and an empty part stays empty, so empty input gives
  // empty output.
  while (true) {
    size_t slash = u.find('/', start);
    out += unitWord(u.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

std::string qty(double n, std::string_view u) { return num(n) + " " + unit(u); }

std::string conc(double n, std::string_view u) { return num(n) + " " + unit(u); }

std::string route(std::string_view r) {
  std::string l = lower(r);
  // These spellings match in any case, whereas "IN" below must be upper case: "in" is returned
  // unchanged.
  if (l == "sc" || l == "sq" || l == "subcut") return "피하";
  if (r == "IN") return "코 분무(IN)";
  return std::string(r);
}

std::optional<std::string> forbiddenNotation(std::string_view text) {
  static const JsRegex rules[] = {
      JsRegex::literal(R"(\d\.\d*0(?![\d]))"),                           // trailing zero: "1.0", "2.50"
      JsRegex::literal(R"((?<![\d.])\.\d)"),                              // no leading zero: ".5"
      JsRegex::literal(R"((?<![A-Za-z])cc(?![A-Za-z]))"),                  // "cc"
      JsRegex::literal(R"([μµ]g|(?<![A-Za-z])ug(?![A-Za-z]))"),            // "μg", "µg", "ug"
      JsRegex::literal(R"(\d\s*U(?![A-Za-z])|(?<![A-Za-z])U\/|\/U(?![A-Za-z]))"),  // "U" as a unit
      JsRegex::literal(R"((?<![A-Za-z])IU(?![A-Za-z]))"),                  // "IU"
      JsRegex::literal(R"(\d(?:mg|mcg|mL|ml|g)(?![A-Za-z]))"),             // glued: "10mg"
      JsRegex::literal(R"((?<![A-Za-z])ml(?![A-Za-z]))"),                  // "ml"
  };
  // The first rule that matches decides, not the earliest position in the text: "5 ml 1.0" reports
  // "1.0", because the trailing-zero rule stands before the "ml" rule.
  for (const auto& r : rules)
    if (auto m = r.exec(text)) return m->u8();
  return std::nullopt;
}

}  // namespace tivra::format
