// search/: the search index, ranking, ties, the gray line, colloquial terms and two-purpose drugs.
// SearchIndex: every searchable record of the bundle (cards, sets, drugs, supplies, product names),
// later the dictionary and the discontinued brand names; scores a parsed query's words against
// them and returns ranked rows.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/data/appdata.h"
#include "lib/dict/dict.h"
#include "lib/parse/query.h"
#include "lib/search/entries.h"

namespace tivra {

inline constexpr size_t SEARCH_LIMIT = 14;
inline constexpr size_t DICT_LIMIT = 10;
inline constexpr size_t OLD_LIMIT = 6;

struct Suggestion {
  std::string kind, id, title;
};

// What an old name's target resolves to.
struct OldTarget {
  std::string kind, id, title;
  HitRef ref;
};
using OldResolve = std::function<std::optional<OldTarget>(std::string_view target)>;

class SearchIndex {
 public:
  // The bundle must outlive the index. A deferred index is built by buildStep() between other work;
  // any lookup first builds what is left, so its answers are those of an index built at once.
  explicit SearchIndex(const AppData& data, bool deferred = false);
  ~SearchIndex();
  // Builds the next piece (an entry, a drug's products, a name table…); true once all is built.
  bool buildStep();
  bool built() const { return !build_; }

  std::vector<Hit> search(const ParsedQuery& pq, size_t limit = SEARCH_LIMIT) const;
  std::vector<Suggestion> suggest(const ParsedQuery& pq, size_t n = 6) const;

  // Installs or replaces the dictionary entries and products (none for nullptr). The dictionary
  // must outlive the index or the next setDict.
  void setDict(std::shared_ptr<const Dict> dict);
  bool hasDict() const { return dict_ != nullptr; }
  // Installs the old-name entries whose targets resolve; the list must outlive the index.
  void setOldNames(const std::vector<OldName>& list, const OldResolve& resolve);
  // The same two installs built a piece at a time elsewhere: a corpus gets addDictEntry for every
  // dictionary entry (or oldNameEntry for every old name), then finish, and is installed at once.
  static void addDictEntry(Corpus& c, const DictEntry& e);
  // Room in a corpus for every entry and product row of the dictionary, before addDictEntry.
  static void reserveDict(Corpus& c, const Dict& dict);
  void setDictCorpus(std::shared_ptr<const Dict> dict, Corpus c);
  static std::optional<IndexEntry> oldNameEntry(const OldName& rec, const OldResolve& resolve);
  void setOldCorpus(Corpus c);
  size_t oldNameCount() const { return old_.entries.size(); }

  std::vector<std::string> joinSpaced(const std::vector<std::string>& tokens) const;

  const AppData& data() const { return data_; }
  const Corpus& mainCorpus() const {
    ready();
    return main_;
  }
  // A main entry by kind and id (cards, sets, drugs, supplies), or nullptr.
  const IndexEntry* entry(const std::string& kind, const std::string& id) const;

  // The normalised names of the sets and cards (aliases and titles), each with the drugs their
  // items or weight rows use.
  const std::unordered_map<std::string, std::vector<const Drug*>>& setCardNameDrugs() const {
    ready();
    return nameDrugs_;
  }

  struct ScoringPass;  // the scoring pass (search/pass.cpp)
  // Per-entry sums of a pass, kept between keystrokes (all zero between passes) so that a
  // keystroke touches only the entries its words reach.
  struct Scratch {
    std::vector<int> score, tokBest;
    std::vector<uint8_t> field, tokField;
    std::vector<uint64_t> matched, exact;
  };

 private:
  // One pass over a corpus; group is the query's patient group (patientGroup), read once per search.
  std::vector<Hit> pass(const Corpus& c, const ParsedQuery& pq, size_t limit, bool oldPass,
                        const std::optional<std::string>& group) const;

  // Finishes a deferred build: the lookups' first step.
  void ready() const;
  void addDrugProducts(size_t drug);
  void addEntryLookups(uint32_t entry);
  void addNameDrugs(const IndexEntry& e, const std::vector<const Drug*>& used);

  const AppData& data_;
  struct Build;
  std::unique_ptr<Build> build_;
  Corpus main_, dictC_, old_;
  std::shared_ptr<const Dict> dict_holder_;
  const Dict* dict_ = nullptr;
  std::unordered_map<std::string, std::vector<const Drug*>> nameDrugs_;
  NameTable drugKo_;  // normalised name_ko of every drug -> drugKoOwners_
  std::vector<std::vector<int>> drugKoOwners_;
  std::vector<std::vector<uint32_t>> drugProducts_;  // drug index -> its product keys in main_
  std::unordered_map<std::string, uint32_t> mainById_;  // "kind:id" -> entry
  std::unordered_set<std::string> joinNames_;
  std::unordered_map<std::string, uint32_t> supplyAlias_;  // normalised supply alias -> entry
  mutable Scratch scratch_[3];  // main, dictionary, old names
};

}  // namespace tivra
