// Letter-level edit distance with an early stop, and the error allowance of a word's length.
#pragma once
#include <string_view>

namespace tivra {

inline constexpr int TYPO1_MIN_LEN = 4;

// Optimal-string-alignment distance (substitution, insertion, deletion, neighbour transposition),
// max + 1 as soon as it must exceed max. In prefix mode: the smallest distance between a and any
// beginning of b (the user may still be typing).
int editDistance(std::u16string_view a, std::u16string_view b, int max, bool prefix = false);

// Errors allowed in a word of this many letters: 0 below TYPO1_MIN_LEN, else 1.
int allowance(size_t length);

}  // namespace tivra
