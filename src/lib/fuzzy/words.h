// Word helpers of the typo correction: first initials, particles and the Korean words of a text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

// The initial consonant of the first character (the character itself when it is no syllable);
// empty for empty text.
std::u16string firstCho(std::u16string_view text);
// False when the token begins with a syllable whose initial differs from the candidate's first one.
bool firstInitialOk(std::u16string_view token, std::u16string_view candidate);
// The word without its longest trailing particle ("허리가" -> "허리"); whole when less than two
// characters would remain.
std::u16string stripJosa(std::u16string_view word);
std::string stripJosa(std::string_view word);
// Every run of two or more Hangul syllables, and its particle-stripped form when that differs.
std::vector<std::string> koreanWords(std::string_view text);

}  // namespace tivra
