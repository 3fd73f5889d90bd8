// The dictionary screens: one entry's products and the licensed texts of the chosen product (no dose
// is computed here), the screen of an id the dictionary lacks, and the chip rows of the no-result
// view (known abbreviations, similar topics).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/screen_ctx.h"
#include "lib/search/index.h"

namespace tivra {

// seq: the product chosen for the entry (none: its first row).
std::string renderDictEntry(const ScreenCtx& c, const DictEntry& entry, const std::optional<std::string>& seq);
std::string dictMissing(bool dictLoaded);
// The DUR panel of an entry for the entered age: the tags of all its products (the shown product adds
// its own no-splitting tag) and the pairs of its ingredients.
std::string dictDur(const ScreenCtx& c, const DictEntry& entry, const std::optional<DictProduct>& product);

// Every distinct word of two to five capital ASCII letters among the texts, sorted.
std::vector<std::string> abbreviations(const std::vector<std::string>& texts);
// "알아듣는 약어" chips, only when some query token is one to three ASCII letters.
std::string abbrChipsHtml(const std::vector<std::string>& tokens, const std::vector<std::string>& words);
// "비슷한 주제" chips that open the suggestions.
std::string nearChipsHtml(const std::vector<Suggestion>& suggestions);

}  // namespace tivra
