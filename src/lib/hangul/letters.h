// Hangul letters: splitting syllables into initial, vowel and final letters, initial-consonant
// forms for "ㅋㅍㄹ"-style searches, and the letter tables the keyboard repair composes with.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivra::hangul {

inline constexpr char16_t SYLLABLE_FIRST = 0xAC00, SYLLABLE_LAST = 0xD7A3;

bool isSyllable(char16_t c);
bool isConsonant(char16_t c);  // compatibility letters ㄱ to ㅎ
bool isVowel(char16_t c);      // compatibility letters ㅏ to ㅣ

// Table positions of a compatibility letter; nullopt when it has none.
std::optional<int> initialIndex(char16_t c);  // 19 initials
std::optional<int> vowelIndex(char16_t c);    // 21 vowels
std::optional<int> finalIndex(char16_t c);    // 28 finals, 0 = none (so 1..27 here)
char16_t initialLetter(int i);
char16_t vowelLetter(int i);
char16_t finalLetter(int i);  // 0 for index 0
char16_t syllable(int initial, int vowel, int final);

// The syllable's initial consonant, or the character itself when it is no syllable.
char16_t initialOf(char16_t c);

}  // namespace tivra::hangul

namespace tivra {

// Each syllable replaced by its initial consonant; other characters unchanged.
std::string chosung(std::string_view text);
std::u16string chosung(std::u16string_view text);
// Two or more characters, all consonant letters ㄱ to ㅎ.
bool isChosungOnly(std::string_view token);
// Each syllable replaced by its initial, vowel and final letters (no letter for an empty final).
std::string jamo(std::string_view text);
std::u16string jamo(std::u16string_view text);

}  // namespace tivra
