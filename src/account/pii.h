// The personal-data checks of a question: resident registration numbers, mobile phone numbers and
// chart numbers, after the normalisations that keep look-alike characters from hiding them. The
// patterns follow the backend's own checks, so the page is never stricter than the backend.
#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace tivra::account {

// The invisible code points (27 ranges, 4,208 code points): format and default-ignorable characters,
// the ogham space mark, the braille blank and the object replacement character.
struct CodeRange {
  char32_t first, last;
};
extern const CodeRange kInvisibleRanges[27];

struct StripOptions {
  bool keepControls = false;           // controls "keep"; default "strip"
  std::u32string keep = U"\t\n\v\f\r";  // control characters left when stripping
};

// NFKC, dash-like characters to "-", six invisible characters removed.
std::string normForCheck(std::string_view text);
// Line separators to line feeds, invisible code points removed, then (unless kept) control characters.
std::string stripInvisible(std::string_view text, const StripOptions& opts = {});
// stripInvisible, then U+FE0F removed.
std::string checkCopy(std::string_view text, const StripOptions& opts = {});
// normForCheck, runs of space-like characters to one space, trimmed.
std::string normalizeDigits(std::string_view text);

bool hasRrn(std::string_view text);
bool hasPhone(std::string_view text);
bool hasChartNo(std::string_view text);
// The question or its check copy holds any of the three.
bool questionPii(std::string_view text);

}  // namespace tivra::account
