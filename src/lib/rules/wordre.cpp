#include "lib/rules/wordre.h"

#include "lib/text/utf16.h"

namespace tivra {
namespace {

bool isHangul(char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; }
bool isLatin(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0xA0 || c == 0x3000 ||
         c == 0xFEFF || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F;
}

std::u16string trim(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && isSpace(s[a])) ++a;
  while (b > a && isSpace(s[b - 1])) --b;
  return std::u16string(s.substr(a, b - a));
}

const JsRegex& directionRe() {
  static const JsRegex re = JsRegex::literal("^(.+?)\\s*n\\((높음|낮음)\\)$");
  return re;
}

}  // namespace

std::string wordPattern(std::string_view word) {
  std::u16string w = toU16(word);
  std::u16string p;
  // The Hangul edges are matched case-sensitively: Hangul has no case, so they match the same, and a
  // caseless class of eleven thousand syllables costs the regex compiler a case lookup for each one
  // (tens of microseconds a word, for every rule word at start-up).
  if (!w.empty() && isHangul(w.front())) p += u"(?-i:(?<![가-힣]))";
  else if (!w.empty() && isLatin(w.front())) p += u"(?<![A-Za-z])";
  for (size_t i = 0; i < w.size(); ++i) {
    char16_t c = w[i];
    if (isSpace(c)) {
      while (i + 1 < w.size() && isSpace(w[i + 1])) ++i;
      p += u"\\s*";
    } else if (c == u'n' && !(i > 0 && isLatin(w[i - 1])) && !(i + 1 < w.size() && isLatin(w[i + 1]))) {
      p += u"\\d+(?:[.,]\\d+)?";
    } else if (std::u16string_view(u"\\^$.*+?()[]{}|/-").find(c) != std::u16string_view::npos) {
      p += u'\\';
      p += c;
    } else {
      p += c;
    }
  }
  if (w.size() == 1 && isHangul(w[0])) p += u"(?-i:(?=$|[^가-힣]|[이가을를은는에도만](?![가-힣])))";
  if (!w.empty() && isLatin(w.back())) p += u"(?![A-Za-z])";
  return toU8(p);
}

RuleWord wordRe(std::string_view word) {
  RuleWord out;
  std::u16string w = trim(toU16(word));
  if (w.empty()) return out;
  // only a word ending in "(높음)" or "(낮음)" can be a direction word: the others skip the pattern
  bool direction = w.ends_with(u"(높음)") || w.ends_with(u"(낮음)");
  if (auto m = direction ? directionRe().exec(std::u16string_view(w)) : std::nullopt) {
    out.dirLabel = m->u8(1);
    out.dirHigh = m->u8(2) == "높음";
    return out;
  }
  out.re = JsRegex::compile(wordPattern(toU8(w)), "i");
  return out;
}

std::string ruleText(std::string_view raw) {
  std::u16string s = toU16(raw), out;
  bool space = false;
  for (char16_t c : s) {
    if (isSpace(c)) { space = true; continue; }
    if (space && !out.empty()) out += u' ';
    space = false;
    // Lower case as String#toLowerCase does for the scripts the rules use.
    if (c >= 'A' && c <= 'Z') c = c + 32;
    else if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = c + 32;
    else if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) c = c + 32;
    else if (c >= 0xFF21 && c <= 0xFF3A) c = c + 32;
    out += c;
  }
  return toU8(out);
}

}  // namespace tivra
