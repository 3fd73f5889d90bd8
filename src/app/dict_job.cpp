// The dictionary job's stages: read the dictionary, read the old-names file, merge (recalled rows
// last) and build the dictionary, index it.
#include "app/dict_job.h"

namespace tivra {

namespace {
// Bytes of a file read per piece: well under a millisecond of work.
constexpr size_t kReadBytes = 64 * 1024;

std::unique_ptr<DictReader> reader(std::string text, DictReader::Kind kind) {
  return std::make_unique<DictReader>(std::make_shared<const std::string>(std::move(text)), kind);
}
}  // namespace

DictJob::DictJob(std::string dictText, std::optional<std::string> extraText, const SearchSetup& setup,
                 const RecallFile* recall)
    : setup_(setup), recall_(recall), dictReader_(reader(std::move(dictText), DictReader::Kind::Dictionary)) {
  if (extraText) extraReader_ = reader(std::move(*extraText), DictReader::Kind::OldNames);
}

bool DictJob::step() {
  switch (stage_) {
    case 0:  // the dictionary file
      if (!dictReader_->step(kReadBytes)) return false;
      if (!dictReader_->ok()) {
        dictReader_.reset();
        extraReader_.reset();
        stage_ = 4;
        return true;
      }
      stage_ = 1;
      return false;
    case 1:  // the old-names file (a file that cannot be read gives no old names)
      if (extraReader_ && !extraReader_->step(kReadBytes)) return false;
      stage_ = 2;
      return false;
    case 2: {  // the extra entries merged, the dictionary built
      DictDownload dl;
      dl.file = std::make_shared<DictFile>(std::move(*dictReader_->takeDict()));
      if (extraReader_) dl.extra = extraReader_->takeExtra();
      if (dl.extra) {
        mergeExtraEntries(*dl.file, *dl.extra);
        oldNames_.emplace(dl.extra->hira_date.empty() ? dl.extra->built : dl.extra->hira_date, dl.extra->old_names.size());
      }
      // recalled products last in every entry, so none is shown first while another fits
      for (DictEntry& e : dl.file->entries)
        demoteRecalled(e.products, [](const DictProductRow& r) { return std::string(r.seq); }, recall_);
      dictReader_.reset();
      extraReader_.reset();
      dict_ = std::make_shared<const Dict>(dl.file);
      std::shared_ptr<const BrandsExtra> extra;
      if (dl.extra) extra = std::make_shared<const BrandsExtra>(std::move(*dl.extra));
      install_ = std::make_unique<SearchSetup::DictInstall>(setup_, dict_, std::move(extra));
      stage_ = 3;
      return false;
    }
    case 3:
      if (!install_->step()) return false;
      stage_ = 4;
      return true;
    default:
      return true;
  }
}

}  // namespace tivra
