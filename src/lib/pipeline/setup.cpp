// SearchSetup: building the search parts of a bundle and installing the late files.
#include "lib/pipeline/setup.h"

namespace tivra {

SearchSetup::SearchSetup(const AppData& data, SearchSetupOptions options)
    : data_(data),
      options_(options),
      rules_(data.query_rules),
      terms_(readTerms(data.terms)),
      termIndex_(terms_),
      index_(data) {
  SearchSetupOptions o = options_;
  pipeline_ = std::make_unique<SearchPipeline>(PipelineEnv{
      rules_, data_, index_, termIndex_, [o] { return o.renal; }, [o] { return o.peds; }, [o] { return o.pedsAbx; },
      [o] { return o.pills; }, [o] { return o.mineCount; }});
}

void SearchSetup::installDict(std::shared_ptr<const Dict> dict, std::shared_ptr<const BrandsExtra> extra) {
  index_.setDict(dict);
  extra_ = std::move(extra);
  if (extra_) {
    const Dict* d = dict.get();
    const AppData& data = data_;
    index_.setOldNames(extra_->old_names, [d, &data](std::string_view target) -> std::optional<OldTarget> {
      size_t c = target.find(':');
      if (c == std::string_view::npos) return std::nullopt;
      std::string_view kind = target.substr(0, c), id = target.substr(c + 1);
      if (kind == "drug") {
        for (const Drug& g : data.drugs)
          if (g.id == id) return OldTarget{"drug", g.id, g.name_ko, &g};
        return std::nullopt;
      }
      if (!d) return std::nullopt;
      const DictEntry* e = d->get(id);
      if (!e) return std::nullopt;
      return OldTarget{"dict", std::string(e->id), std::string(e->ko.empty() ? e->en : e->ko), e};
    });
  }
  pipeline_->resetFuzzy();
}

}  // namespace tivra
