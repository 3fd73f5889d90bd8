// Normalisations and patterns of the personal-data checks.
#include "account/pii.h"

#include "lib/text/norm.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra::account {

// Detects resident numbers, phone numbers and chart numbers in text after undoing characters that
// could disguise them. The three detectors run on normForCheck, which folds compatibility forms
// and dashes, so their patterns can stay with ASCII digits and separators. stripInvisible and
// checkCopy remove a wider set of code points, and questionPii tests the text both as given and as
// that copy. The ranges stop at U+FE0E because stripInvisible keeps U+FE0F, the emoji variation
// selector; checkCopy removes it separately.
const CodeRange kInvisibleRanges[27] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x1680, 0x1680},
    {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},
    {0x2800, 0x2800},   {0x3164, 0x3164},   {0xFE00, 0xFE0E},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFC},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

namespace {

bool invisible(char32_t c) {
  for (const CodeRange& r : kInvisibleRanges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// Runs on NFKC output, where a lone U+3161 has become U+1173, so that Korean vowel typed as a dash
// is covered too.
bool dashLike(char32_t c) {
  return (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0xFE58 || c == 0xFE63 || c == 0xFF0D ||
         c == 0x1173 || c == 0x2500 || c == 0x2501 || c == 0x30FC || c == 0x00B7 || c == 0x30FB || c == 0x2027 ||
         c == 0x2219 || c == 0x22C5;
}

bool removedByNorm(char32_t c) { return c == 0x00AD || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF; }

bool spaceLike(char32_t c) {
  return isJsSpace(c) || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string normForCheck(std::string_view text) {
  std::u32string out;
  for (char32_t c : toU32(nfkcAll(text))) {
    if (removedByNorm(c)) continue;
    out.push_back(dashLike(c) ? U'-' : c);
  }
  return fromU32(out);
}

std::string stripInvisible(std::string_view text, const StripOptions& opts) {
  std::u32string out;
  for (char32_t c : toU32(text)) {
    // Must precede the two filters: U+2028 and U+2029 would otherwise be lost as no line break,
    // and U+0085 would be dropped as a control.
    if (c == 0x2028 || c == 0x2029 || c == 0x85) c = U'\n';
    if (invisible(c)) continue;
    if (!opts.keepControls && control(c) && opts.keep.find(c) == std::u32string::npos) continue;
    out.push_back(c);
  }
  return fromU32(out);
}

std::string checkCopy(std::string_view text, const StripOptions& opts) {
  std::u32string out;
  for (char32_t c : toU32(stripInvisible(text, opts)))
    if (c != 0xFE0F) out.push_back(c);
  return fromU32(out);
}

std::string normalizeDigits(std::string_view text) {
  std::u32string out;
  bool inSpace = false;
  for (char32_t c : toU32(normForCheck(text))) {
    // A run of mixed spaces yields one space, so at most one is left at either end to trim.
    if (spaceLike(c)) {
      if (!inSpace) out.push_back(U' ');
      inSpace = true;
    } else {
      out.push_back(c);
      inSpace = false;
    }
  }
  size_t a = 0, b = out.size();
  while (a < b && out[a] == U' ') ++a;
  while (b > a && out[b - 1] == U' ') --b;
  return fromU32(out.substr(a, b - a));
}

// Whitespace is removed first, so "000000 - 1000000" is tested as "000000-1000000". The seventh
// digit must be 1 to 8. The pattern has no boundaries, so it also matches inside a longer run of
// digits.
bool hasRrn(std::string_view text) {
  static const JsRegex rrn = JsRegex::literal(R"([0-9]{6}[-.\/_~]*[1-8][0-9]{6})");
  std::string s;
  for (char c : normForCheck(text))
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') s.push_back(c);
  return rrn.test(s);
}

// Accepts a leading 0 or 82, so "010-0000-0000" and "+82 10-0000-0000" both match. The
// neighbouring characters must not be digits, which keeps longer numbers out.
bool hasPhone(std::string_view text) {
  static const JsRegex phone = JsRegex::literal(
      R"((^|[^0-9])(\+?82[ \t\n\r\f\v.()-]*0?\)?[ \t\n\r\f\v.-]*|\(?0)1[016789]\)?[ \t\n\r\f\v]*[-.\/]*[ \t\n\r\f\v]*[0-9]{3,4}[ \t\n\r\f\v]*[-.\/]*[ \t\n\r\f\v]*[0-9]{4}([^0-9]|$))");
  return phone.test(normForCheck(text));
}

// Needs a label before the number: "MRN: 12345" matches, while a bare "12345" or a four-digit
// number does not.
bool hasChartNo(std::string_view text) {
  static const JsRegex chart = JsRegex::literal(
      R"((등록\s*번호|환자\s*번호|차트\s*번호|병록\s*번호|mrn|chart\s*(no|#))\s*[:#.]?\s*\d{5,})", "i");
  return chart.test(normForCheck(text));
}

bool questionPii(std::string_view text) {
  auto any = [](std::string_view t) { return hasRrn(t) || hasPhone(t) || hasChartNo(t); };
  // Both passes are needed. A braille blank between digits survives normForCheck and is removed
  // only in the copy, but removing one can also join a phone number to a digit before it, which
  // the phone pattern then rejects.
  return any(text) || any(checkCopy(text));
}

}  // namespace tivra::account
