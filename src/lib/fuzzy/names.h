// The names and known words the typo correction works against, gathered from the bundle's
// records in the order their ranks and ties depend on.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "lib/data/appdata.h"
#include "lib/fuzzy/index.h"

namespace tivra {

// Drugs whose product names are never typo candidates.
extern const char* const HIGH_RISK_FUZZY[10];

struct TypoSource {
  std::vector<TypoCandidate> candidates;
  std::vector<std::string> known;
};

// Candidates: card titles and aliases, set aliases and names (cut before "("), drug names and
// aliases (rank 1 when an alias is a product's brand stem), product names of all but the high-risk
// drugs (rank 1), then the term phrases. Known words: the Korean words of set, card and drug texts
// and of the term texts. Product names are no known words.
TypoSource typoSource(const AppData& data, const std::vector<std::string>& termPhrases = {},
                      const std::vector<std::string>& termTexts = {});

// The index over typoSource and the bundle's look-alike pairs.
FuzzyIndex buildFuzzyIndex(const AppData& data, const std::vector<std::string>& termPhrases = {},
                           const std::vector<std::string>& termTexts = {});

// The same index built a record at a time (the pairs, then each card, set and drug, then the terms),
// ending as buildFuzzyIndex ends.
class FuzzyBuild {
 public:
  // The bundle must outlive the build.
  FuzzyBuild(const AppData& data, std::vector<std::string> termPhrases, std::vector<std::string> termTexts);
  // Adds the next piece; true once everything is in.
  bool step();
  // The finished index (after step() answered true).
  std::unique_ptr<FuzzyIndex> take() { return std::move(index_); }

 private:
  const AppData& data_;
  std::vector<std::string> phrases_, texts_;
  std::unique_ptr<FuzzyIndex> index_ = std::make_unique<FuzzyIndex>();
  int stage_ = 0;
  size_t next_ = 0;
};

}  // namespace tivra
