// One scoring pass of the index over a corpus: entry scores with their adjustments, brand and
// product rows, age tags, and the finishing order. Internal to the index.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/search/index.h"
#include "lib/search/tokens.h"

namespace tivra {

struct SearchIndex::ScoringPass {
  const SearchIndex& ix;
  const Corpus& c;
  const ParsedQuery& pq;
  bool oldPass = false;
  std::vector<TokenInfo> toks;
  std::optional<std::string> group;
  bool single = false;  // one token that is not a strength token
  Scratch& sc;

  ScoringPass(const SearchIndex& ix, const Corpus& c, const ParsedQuery& pq, bool oldPass,
              std::optional<std::string> group, Scratch& sc);
  std::vector<Hit> entryRows() const;
  std::vector<Hit> productRows() const;
  void chooseForSets(std::vector<Hit>& entryRows, const std::vector<Hit>& productRows) const;
  std::vector<Hit> finish(std::vector<Hit> rows, size_t limit) const;

  // The age tag of a row's target (drug, set or card), none for other kinds.
  std::optional<std::string> ageTag(const HitRef& ref) const;
  // Some token other than skip names a set or card whose items or weight rows use the drug.
  bool namedSetCardUses(const Drug* d, size_t skip) const;
};

}  // namespace tivra
