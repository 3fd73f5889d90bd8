// Hangul letter tables, syllable splitting and initial-consonant forms.
#include "lib/hangul/letters.h"

#include "lib/text/utf16.h"

namespace tivra::hangul {
namespace {

// Takes Hangul syllables apart and builds them by arithmetic on their code points. The three
// tables follow the order of Unicode's syllable block, so a letter's position is also its share in
// the code, and reordering a table would break both directions. jamo and chosung split whole texts
// with them, while syllable joins the positions found by the index lookups.
const char16_t INITIALS[19] = {u'ㄱ', u'ㄲ', u'ㄴ', u'ㄷ', u'ㄸ', u'ㄹ', u'ㅁ', u'ㅂ', u'ㅃ', u'ㅅ',
                               u'ㅆ', u'ㅇ', u'ㅈ', u'ㅉ', u'ㅊ', u'ㅋ', u'ㅌ', u'ㅍ', u'ㅎ'};
const char16_t VOWELS[21] = {u'ㅏ', u'ㅐ', u'ㅑ', u'ㅒ', u'ㅓ', u'ㅔ', u'ㅕ', u'ㅖ', u'ㅗ', u'ㅘ', u'ㅙ',
                             u'ㅚ', u'ㅛ', u'ㅜ', u'ㅝ', u'ㅞ', u'ㅟ', u'ㅠ', u'ㅡ', u'ㅢ', u'ㅣ'};
const char16_t FINALS[28] = {0,     u'ㄱ', u'ㄲ', u'ㄳ', u'ㄴ', u'ㄵ', u'ㄶ', u'ㄷ', u'ㄹ', u'ㄺ',
                             u'ㄻ', u'ㄼ', u'ㄽ', u'ㄾ', u'ㄿ', u'ㅀ', u'ㅁ', u'ㅂ', u'ㅄ', u'ㅅ',
                             u'ㅆ', u'ㅇ', u'ㅈ', u'ㅊ', u'ㅋ', u'ㅌ', u'ㅍ', u'ㅎ'};

template <size_t N>
std::optional<int> indexIn(const char16_t (&table)[N], char16_t c, size_t from = 0) {
  // Rejects 0, which marks an empty slot and is no letter.
  if (c == 0) return std::nullopt;
  for (size_t i = from; i < N; ++i)
    if (table[i] == c) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

bool isSyllable(char16_t c) { return c >= SYLLABLE_FIRST && c <= SYLLABLE_LAST; }
bool isConsonant(char16_t c) { return c >= u'ㄱ' && c <= u'ㅎ'; }
bool isVowel(char16_t c) { return c >= u'ㅏ' && c <= u'ㅣ'; }

std::optional<int> initialIndex(char16_t c) { return indexIn(INITIALS, c); }
std::optional<int> vowelIndex(char16_t c) { return indexIn(VOWELS, c); }
// The search starts at 1 because position 0 stands for no final.
std::optional<int> finalIndex(char16_t c) { return indexIn(FINALS, c, 1); }
// The position is not checked here or in the two functions below, so it must lie inside the table.
char16_t initialLetter(int i) { return INITIALS[i]; }
char16_t vowelLetter(int i) { return VOWELS[i]; }
char16_t finalLetter(int i) { return FINALS[i]; }

char16_t syllable(int initial, int vowel, int final) {
  // Each initial spans 21 vowels of 28 finals. Initial 18, vowel 0 and final 4 give (18 * 21 + 0)
  // * 28 + 4 = 10588, which is "한".
  return static_cast<char16_t>(SYLLABLE_FIRST + (initial * 21 + vowel) * 28 + final);
}

// 588 is 21 * 28, the number of syllables sharing an initial: 10588 / 588 is 18, so "한" gives ㅎ.
char16_t initialOf(char16_t c) { return isSyllable(c) ? INITIALS[(c - SYLLABLE_FIRST) / 588] : c; }

}  // namespace tivra::hangul

namespace tivra {

std::u16string chosung(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = hangul::initialOf(c);
  return out;
}

std::string chosung(std::string_view text) { return toU8(chosung(std::u16string_view(toU16(text)))); }

bool isChosungOnly(std::string_view token) {
  std::u16string u = toU16(token);
  // Counted after conversion, so these are characters and not UTF-8 bytes.
  if (u.size() < 2) return false;
  for (char16_t c : u)
    if (!hangul::isConsonant(c)) return false;
  return true;
}

std::u16string jamo(std::u16string_view text) {
  std::u16string out;
  // A syllable yields at most three letters, so the text never outgrows this.
  out.reserve(text.size() * 3);
  for (char16_t c : text) {
    if (!hangul::isSyllable(c)) {
      out += c;
      continue;
    }
    int s = c - hangul::SYLLABLE_FIRST;
    out += hangul::initialLetter(s / 588);
    // For "한" s is 10588: the remainder 4 after 588 gives vowel 0, ㅏ, and s % 28 is 4, the final
    // ㄴ.
    out += hangul::vowelLetter((s % 588) / 28);
    if (s % 28) out += hangul::finalLetter(s % 28);
  }
  return out;
}

std::string jamo(std::string_view text) { return toU8(jamo(std::u16string_view(toU16(text)))); }

}  // namespace tivra
