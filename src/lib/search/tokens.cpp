// Token classes of the index.
#include "lib/search/tokens.h"

#include "lib/hangul/letters.h"
#include "lib/parse/token.h"
#include "lib/search/nametable.h"

namespace tivra {

namespace {
// Gives each query token its class flags from exact word lists, script checks and the parsing
// helpers. classifyTokens makes two passes, because formOnly depends on the whole query and is
// known only after every token has been seen. The lists are compared byte for byte and hold
// lower-case Latin, so "IV" would not match "iv".
bool inList(const std::string& t, std::initializer_list<const char*> list) {
  for (const char* w : list)
    if (t == w) return true;
  return false;
}
bool isAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

bool isInjectionWord(const std::string& t) {
  return inList(t, {"주사", "주", "근주", "근육주사", "iv", "im", "정맥", "정주", "피하", "sc", "앰플"});
}
bool isOralWord(const std::string& t) {
  return inList(t, {"정", "시럽", "캡슐", "물약", "현탁액", "경구", "po", "가루", "산"});
}

bool hasHangul(std::string_view s) {
  // The range covers composed syllables, so separate consonant letters do not count.
  for (char32_t c : codePoints(s))
    if (c >= 0xAC00 && c <= 0xD7A3) return true;
  return false;
}

std::vector<TokenInfo> classifyTokens(const std::vector<std::string>& tokens) {
  std::vector<TokenInfo> out;
  bool anyPlain = false;
  for (const std::string& t : tokens) {
    TokenInfo k;
    k.t = t;
    k.chars = charCount(t);
    k.strength = isStrengthToken(t);
    k.numeric = isNumericToken(t);
    k.inj = isInjectionWord(t);
    k.oral = isOralWord(t);
    k.cho = isChosungOnly(t);
    bool latinShort = k.chars <= 2 && !t.empty();
    // A byte of a Hangul character fails this test, so single syllables are recognised separately
    // below.
    for (unsigned char c : t) latinShort = latinShort && isAsciiAlnum(c);
    std::vector<char32_t> cps = codePoints(t);
    bool oneSyllable = cps.size() == 1 && cps[0] >= 0xAC00 && cps[0] <= 0xD7A3;
    k.shortTok = latinShort || oneSyllable || k.numeric;
    anyPlain = anyPlain || !(k.inj || k.oral);
    out.push_back(std::move(k));
  }
  // "iv" typed alone is not form-only; beside a word that is neither an injection nor an oral word
  // it is.
  for (TokenInfo& k : out) k.formOnly = (k.inj || k.oral) && anyPlain;
  return out;
}

}  // namespace tivra
