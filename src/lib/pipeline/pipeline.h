// SearchPipeline: the one road from the search box to the ranked rows. Parses the text, matches
// colloquial terms and lab leads, searches the index, adds tool rows, repairs the keyboard layout
// or a typo when nothing is found, then lets the safety table and fixed rules order the top.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/data/appdata.h"
#include "lib/fuzzy/index.h"
#include "lib/fuzzy/names.h"
#include "lib/rx/integrity.h"
#include "lib/parse/query.h"
#include "lib/search/purpose.h"
#include "lib/rules/rules.h"
#include "lib/search/index.h"
#include "lib/search/terms.h"
#include "lib/card/tox.h"

namespace tivra {

struct PurposeChoice {
  std::string screen;
  std::optional<std::string> contains;
};

struct PipelineResult {
  ParsedQuery pq;
  std::vector<Hit> hits;
  std::vector<TermMatch> terms;
  std::optional<std::string> converted;
  std::vector<std::pair<std::string, std::string>> fixed;  // (typed token, corrected name)
  std::vector<Hit> tie;
  std::optional<ToxPlan> tox;
  const BlockRule* block = nullptr;
  std::optional<PurposeChoice> purpose;
  std::vector<std::string> purposeChoices;
};

struct PipelineEnv {
  const QueryRules& rules;
  const AppData& data;
  const SearchIndex& index;
  const TermIndex& termIndex;
  std::function<bool()> hasRenal, hasPeds, hasPedsAbx, pillsOk;
  std::function<int()> mineCount;
};

class SearchPipeline {
 public:
  explicit SearchPipeline(PipelineEnv env);

  PipelineResult run(std::string_view q);
  // One pass without repairs or reordering rules; afterwards lastTerms() holds its term matches.
  std::vector<Hit> search(const ParsedQuery& pq);
  const std::vector<TermMatch>& lastTerms() const { return lastTerms_; }
  // The typo index built ahead of need, a piece at a time; true once it is ready. A search that needs
  // it sooner finishes it on the spot, so a search never depends on how far this went.
  bool warmFuzzy();
  bool fuzzyReady() const { return fuzzy_ != nullptr; }
  std::optional<Hit> resolve(const std::string& key) const;
  const IntegrityPatterns& integrity() const { return integrity_; }
  const std::vector<PurposeDrug>& purposes() const { return purposes_; }

  std::optional<Hit> exactNameHit(const ParsedQuery& pq, const std::vector<Hit>& hits) const;
  bool isBrandOf(const Drug& drug, std::string_view token) const;

  struct Fix {
    ParsedQuery pq;
    std::vector<Hit> rows;
    std::vector<TermMatch> terms;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  std::optional<Fix> fuzzyFix(const ParsedQuery& pq);
  std::optional<Fix> rescueFix(const ParsedQuery& pq);

 private:
  std::vector<Hit> core(const ParsedQuery& pq);
  std::vector<Hit> dictionaryOrder(std::vector<Hit> rows, const ParsedQuery& pq) const;
  void addTools(std::vector<Hit>& rows, const ParsedQuery& pq) const;
  // found: whether pq's own pass found rows, when the caller knows it.
  std::optional<Fix> correct(const ParsedQuery& pq, bool rescue, std::optional<bool> found = std::nullopt);
  const FuzzyIndex& fuzzy();
  std::unique_ptr<FuzzyBuild> newFuzzyBuild() const;
  // The look-alike pairs alone: all that the kept-word test reads of the typo index.
  const FuzzyIndex& lookAlikes();
  // The typo index's correction of a word; a word too short for any correction needs no index.
  std::optional<std::string> correctWord(const std::string& t);
  // False when correctWord certainly answers none: the word is too short, or the index, once
  // built, turns it down without comparing names.
  bool mayCorrect(const std::string& t) const;
  bool keptFromCorrection(const std::string& token, std::string_view raw);

  PipelineEnv env_;
  IntegrityPatterns integrity_;
  std::vector<PurposeDrug> purposes_;
  std::vector<NoTypoPair> pairs_;
  std::unique_ptr<FuzzyIndex> fuzzy_;
  std::unique_ptr<FuzzyBuild> fuzzyBuild_;
  std::unique_ptr<FuzzyIndex> lookAlikes_;
  std::vector<TermMatch> lastTerms_;
};

// The number after "egfr", "gfr", "crcl", "ccr", "cr" or "크레아티닌" removed, the word kept.
std::string stripRenalValues(std::string_view q);

// Maker names stripped from the front of a product name before the brand test.
const std::vector<std::string>& MAKER_PREFIX();

}  // namespace tivra
