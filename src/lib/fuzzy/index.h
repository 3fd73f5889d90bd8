// Typo correction of a search word against the reference names: one letter error in words of
// four or more letters, syllable swaps and drops, never between real words or look-alike names.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lib/fuzzy/notypo.h"

namespace tivra {

struct TypoCandidate {
  std::string text;  // the name
  int rank = 0;      // 0 card, set, drug and colloquial names; 1 product names
};

class FuzzyIndex {
 public:
  FuzzyIndex(const std::vector<TypoCandidate>& candidates, const std::vector<std::string>& knownWords,
             const std::vector<NoTypoPair>& pairs);
  FuzzyIndex() = default;
  // The index grown a piece at a time: the constructor above is these calls for every known word,
  // pair and candidate. The order of the pairs and of the candidates decides ties; known words have none.
  void addKnown(std::string_view word);
  void addPair(const NoTypoPair& p);
  void addCandidate(const TypoCandidate& c);

  // The corrected (normalised) name, or none whenever the correction is not certain.
  std::optional<std::string> correct(std::string_view token) const;
  // False when correct() turns the token down whatever the names are like: a known word, a name
  // itself, too short, with digits, a look-alike, or longer than every name. Cheap: no name is compared.
  bool correctable(std::string_view token) const { return prepare(token).has_value(); }
  // The normalised token is a look-alike name, or begins with one of two or more characters.
  bool isNoTypo(std::string_view token) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::u16string text, key;  // normalised name and its letters
    int rank;
    char16_t firstInitial;  // initial consonant of the first character
  };
  struct Best {
    const Entry* e = nullptr;
    int d = 0;
    int p = 0;  // 0 whole, 1 beginning
  };
  struct Prepared {
    std::u16string t, key;  // the normalised token and its letters
    int max;                // its error allowance
  };
  // The token ready for comparison, or none when it is never corrected.
  std::optional<Prepared> prepare(std::string_view token) const;
  bool isNoTypoU(const std::u16string& t) const;
  bool known(const std::string& t) const;
  Best closest(const std::u16string& t, const std::u16string& key, int max) const;
  const Entry* syllableError(const std::u16string& t) const;
  bool ambiguous(const Entry& chosen, const std::u16string& key, int max) const;

  std::vector<Entry> entries_;
  size_t longestText_ = 0, longestKey_ = 0;  // of the entries: a longer word has no candidate
  std::unordered_set<std::u16string> texts_;
  std::unordered_set<std::string> known_;
  std::unordered_map<std::u16string, std::vector<std::u16string>> partners_;
};

}  // namespace tivra
