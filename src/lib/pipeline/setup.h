// The search parts of one bundle put together: safety table, terms, index and pipeline, with the
// late installs of the dictionary and the old brand names (the controller's order: dictionary, then
// old names; the typo index, built from the bundle alone, stays).
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "lib/pipeline/pipeline.h"

namespace tivra {

struct SearchSetupOptions {
  bool renal = false, peds = false, pedsAbx = false, pills = true;
  int mineCount = 0;
};

class SearchSetup {
 public:
  // The bundle must outlive the setup.
  explicit SearchSetup(const AppData& data, SearchSetupOptions options = {});
  SearchSetup(const SearchSetup&) = delete;
  SearchSetup& operator=(const SearchSetup&) = delete;

  // The dictionary and its extra file (old names resolve to drugs by name_ko, to entries by name).
  void installDict(std::shared_ptr<const Dict> dict, std::shared_ptr<const BrandsExtra> extra);

  // The same install built a piece at a time between other work, then put in place at once.
  class DictInstall {
   public:
    // The setup and the bundle must outlive the install.
    DictInstall(const SearchSetup& setup, std::shared_ptr<const Dict> dict, std::shared_ptr<const BrandsExtra> extra);
    // Builds the next piece (one entry, one old name or a piece of a name table); true once all is built.
    bool step();
    // Puts what was built into the setup's index: the dictionary, then the old names.
    void commit(SearchSetup& setup);

   private:
    std::shared_ptr<const Dict> dict_;
    std::shared_ptr<const BrandsExtra> extra_;
    OldResolve resolve_;
    Corpus dictC_, oldC_;
    size_t next_ = 0;
    int stage_ = 0;
  };

  // The search index is built a piece at a time by warmIndex() between other work, or whole at its
  // first lookup; true once built.
  bool warmIndex() { return index_.buildStep(); }
  bool indexReady() const { return index_.built(); }

  const QueryRules& rules() const { return rules_; }
  SearchIndex& index() { return index_; }
  SearchPipeline& pipeline() { return *pipeline_; }

 private:
  const AppData& data_;
  SearchSetupOptions options_;
  QueryRules rules_;
  std::vector<Term> terms_;
  TermIndex termIndex_;
  SearchIndex index_;
  std::unique_ptr<SearchPipeline> pipeline_;
  std::shared_ptr<const BrandsExtra> extra_;
};

}  // namespace tivra
