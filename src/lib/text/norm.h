// The one text normaliser of every search module: NFKC (keeping Hangul compatibility letters
// as typed), then lower case without spaces, dashes, underscores, brackets and stray points.
#pragma once
#include <string>
#include <string_view>

namespace tivra {

// NFKC of every run of characters other than Hangul compatibility letters (U+3131-U+318E);
// text made only of ASCII, Hangul syllables and compatibility letters is returned unchanged.
std::string nfkc(std::string_view s);

// Plain NFKC of the whole text (Hangul compatibility letters included).
std::string nfkcAll(std::string_view s);

// nfkc, JavaScript lower case, no whitespace, "-", "_", "(", ")", "（", "）", and no "." unless
// a digit stands on both sides ("0.5" keeps its point).
std::string norm(std::string_view s);
// The same through the general path every text can take (norm takes a quicker one for text of
// ASCII and Hangul only); tests compare the two.
std::string normGeneral(std::string_view s);

// JavaScript's String#toLowerCase on UTF-8 text.
std::string jsLower(std::string_view s);

// JavaScript's \s: whitespace and line terminators.
bool isJsSpace(char32_t c);

}  // namespace tivra
