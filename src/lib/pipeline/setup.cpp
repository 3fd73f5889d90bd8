// SearchSetup: building the search parts of a bundle and installing the late files.
#include "lib/pipeline/setup.h"

#include <unordered_map>

namespace tivra {

// Builds the search parts of a bundle in dependency order and later adds the dictionary and old
// brand names. The pipeline is made last because it keeps references to the rules, index and term
// index held here. The late install fills two separate corpora through repeated step() calls, and
// commit() then moves them into the index, so searches made in between do not see a half-built
// table. installDict runs the same sequence in one go.
SearchSetup::SearchSetup(const AppData& data, SearchSetupOptions options)
    : data_(data),
      options_(options),
      rules_(data.query_rules),
      terms_(readTerms(data.terms)),
      termIndex_(terms_),
      index_(data, true) {
  SearchSetupOptions o = options_;
  pipeline_ = std::make_unique<SearchPipeline>(PipelineEnv{
      rules_, data_, index_, termIndex_, [o] { return o.renal; }, [o] { return o.peds; }, [o] { return o.pedsAbx; },
      [o] { return o.pills; }, [o] { return o.mineCount; }});
}

void SearchSetup::installDict(std::shared_ptr<const Dict> dict, std::shared_ptr<const BrandsExtra> extra) {
  DictInstall install(*this, std::move(dict), std::move(extra));
  while (!install.step()) {
  }
  install.commit(*this);
}

SearchSetup::DictInstall::DictInstall(const SearchSetup& setup, std::shared_ptr<const Dict> dict,
                                      std::shared_ptr<const BrandsExtra> extra)
    : dict_(std::move(dict)), extra_(std::move(extra)) {
  // Space is reserved up front, so the later steps spend less time growing tables.
  if (dict_) SearchIndex::reserveDict(dictC_, *dict_);
  if (extra_) oldC_.reserve(extra_->old_names.size(), 0);
  // Without the extra file resolve_ stays empty; that is fine because stage 2 tests extra_ before
  // using it.
  if (!extra_) return;
  // Old names resolve to the first drug of that id, or to the dictionary entry of that id.
  auto drugs = std::make_shared<std::unordered_map<std::string_view, const Drug*>>();
  // The keys are views into the bundle's own ids, which is why the bundle must outlive the
  // install. emplace ignores a repeated id, so the first drug wins.
  for (const Drug& g : setup.data_.drugs) drugs->emplace(g.id, &g);
  const Dict* d = dict_.get();
  // Splits at the first colon: "drug:abc" looks up the drug abc, and any other kind is looked up
  // in the dictionary by the part after the colon. A target without a colon or a match gives
  // nothing.
  resolve_ = [d, drugs](std::string_view target) -> std::optional<OldTarget> {
    size_t c = target.find(':');
    if (c == std::string_view::npos) return std::nullopt;
    std::string_view kind = target.substr(0, c), id = target.substr(c + 1);
    if (kind == "drug") {
      auto it = drugs->find(id);
      if (it == drugs->end()) return std::nullopt;
      return OldTarget{"drug", it->second->id, it->second->name_ko, it->second};
    }
    if (!d) return std::nullopt;
    const DictEntry* e = d->get(id);
    if (!e) return std::nullopt;
    return OldTarget{"dict", std::string(e->id), std::string(e->ko.empty() ? e->en : e->ko), e};
  };
}

bool SearchSetup::DictInstall::step() {
  // stages: dictionary entries, dictionary tables, old names, old-name tables, done
  switch (stage_) {
    case 0:
      if (dict_ && next_ < dict_->file().entries.size()) {
        SearchIndex::addDictEntry(dictC_, dict_->file().entries[next_++]);
        return false;
      }
      break;
    case 1:
      if (next_ < Corpus::kFinishParts) {
        // A part may take several calls; next_ moves on only when finishPart reports it done.
        if (dictC_.finishPart(next_)) ++next_;
        return false;
      }
      break;
    case 2:
      if (extra_ && next_ < extra_->old_names.size()) {
        // A name that resolves to nothing is skipped, but still uses up its step.
        if (auto e = SearchIndex::oldNameEntry(extra_->old_names[next_++], resolve_)) oldC_.addEntry(std::move(*e));
        return false;
      }
      break;
    case 3:
      if (extra_ && next_ < Corpus::kFinishParts) {
        if (oldC_.finishPart(next_)) ++next_;
        return false;
      }
      break;
    default:
      return true;
  }
  // Reached when a stage has no work left. The counter restarts for the next stage, and true is
  // returned only after stage 3 ends.
  ++stage_;
  next_ = 0;
  return stage_ > 3;
}

// Call once, after step() has returned true: the corpora are moved out. Without an extra file the
// index's old-name corpus is not touched.
void SearchSetup::DictInstall::commit(SearchSetup& setup) {
  setup.index_.setDictCorpus(dict_, std::move(dictC_));
  setup.extra_ = extra_;
  if (extra_) setup.index_.setOldCorpus(std::move(oldC_));
  // The typo index is built from the bundle alone: the dictionary changes nothing in it, so it stays.
}

}  // namespace tivra
