// The late dictionary taken in between events, a piece at a time: the dictionary file and the
// old-names file read, the extra entries merged and recalled product rows moved last, the dictionary
// and the old names indexed; the controller then installs the result at once, so the page never
// waits on the whole of it.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "lib/dict/dict.h"
#include "lib/dict/reader.h"
#include "lib/dur/recall.h"
#include "lib/pipeline/setup.h"

namespace tivra {

class DictJob {
 public:
  // The setup and the recall records (none: no recall file) must outlive the job.
  DictJob(std::string dictText, std::optional<std::string> extraText, const SearchSetup& setup,
          const RecallFile* recall);

  // Does the next piece of work; true once the job is finished (ready, or the dictionary unusable).
  bool step();
  // Once finished: whether there is a dictionary to install.
  bool ok() const { return install_ != nullptr; }
  const std::shared_ptr<const Dict>& dict() const { return dict_; }
  // Once finished: the old-names file's date (the price master's, else its build date) and its
  // number of old names; none without a readable old-names file.
  const std::optional<std::pair<std::string, size_t>>& oldNames() const { return oldNames_; }
  // Puts the dictionary and the old names into the setup's index.
  void commit(SearchSetup& setup) { install_->commit(setup); }

 private:
  const SearchSetup& setup_;
  const RecallFile* recall_;
  std::unique_ptr<DictReader> dictReader_, extraReader_;
  std::shared_ptr<const Dict> dict_;
  std::unique_ptr<SearchSetup::DictInstall> install_;
  std::optional<std::pair<std::string, size_t>> oldNames_;
  int stage_ = 0;
};

}  // namespace tivra
