// Repair of Korean typed while the keyboard was on the English layout: keys of the Korean
// 2-set layout mapped to letters and composed into syllables.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivra {

// Letters composed into syllables by the 2-set automaton; other characters pass through.
std::string composeJamo(std::string_view letters);
std::u16string composeJamo(std::u16string_view letters);
// Every key mapped to its letter, then composed ("dkssud" -> "안녕").
std::string qwertyToHangul(std::string_view text);
// Each Latin run that is no unit or route word, replaced when it composes into at least one
// syllable; none when no run changed.
std::optional<std::string> convertQwertyQuery(std::string_view query);

}  // namespace tivra
