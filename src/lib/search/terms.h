// Colloquial symptom words (data/terms.json): each term's phrases, a plain gloss and the screens it
// leads to; the phrase matcher over a query's tokens, and the modifier words the search drops.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/text/needles.h"

namespace tivra {

struct Term {
  std::vector<std::string> words;
  std::string gloss;
  std::vector<std::string> go, go_child, go_infant;
};

// The term list (the `terms` member's text: the list itself, or the file object holding `terms`).
// Malformed text gives no terms; entries that are not records are skipped.
std::vector<Term> readTerms(const std::optional<std::string>& json);

struct TermMatch {
  const Term* term;
  std::string word;  // the normalised phrase that matched
};

struct TermResult {
  std::vector<TermMatch> matches;
  std::vector<std::string> used;  // tokens the matches used
};

class TermIndex {
 public:
  // The terms must outlive the index.
  explicit TermIndex(const std::vector<Term>& terms);
  TermResult match(const std::vector<std::string>& tokens) const;
  size_t phraseCount() const { return phrases_.size(); }

 private:
  struct Phrase {
    std::string w;
    size_t chars;
    bool latin;  // Latin letters and digits only
    const Term* term;
  };
  std::vector<Phrase> phrases_;
  NeedleSet texts_;                          // the phrases' texts
  std::vector<std::vector<uint32_t>> byText_;  // the phrases of each text, by the text's id
};

// The 32 modifier words.
const std::vector<std::string>& MODIFIERS();
bool isModifier(std::string_view token);
std::vector<std::string> stripModifiers(const std::vector<std::string>& tokens);

struct GoKey {
  std::string kind, id;
};
// "kind:id" for kinds set, card and drug; none otherwise.
std::optional<GoKey> parseGo(std::string_view key);

}  // namespace tivra
