// The core's side of start-up: holds the file texts the shell hands over, builds AppData from
// them (or answers the error text that the boot error screen shows), and keeps the late files.
#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/data/appdata.h"

namespace tivra {

class Startup {
 public:
  // A buffer of n bytes that becomes the text of the handed-over file `key` (the shell writes
  // into it directly, every byte, or drops the file: in WebAssembly it is not zeroed first).
  // Keys: the data file keys of dataFiles(), "bundle" for a whole bundle,
  // "dict" and "oldNames" for the dictionary, "labels.0", "labels.1", ... for the label parts.
  char* fileBuffer(const std::string& key, size_t n);
  void putFile(const std::string& key, std::string text);
  // Takes the handed-over text of file `key` (a leading byte-order mark dropped), or none.
  std::optional<std::string> takeFile(const std::string& key) { return take(key); }

  // Builds AppData from the data files handed over so far, then lets them go.
  // Answers the error text (empty on success).
  std::string loadFiles();
  // Builds AppData from the handed-over "bundle" (inline data or the web core file).
  std::string loadBundle(bool labelsPartial);

  const AppData* data() const { return data_.get(); }
  std::shared_ptr<const AppData> shared() const { return data_; }

  // The dictionary arrived: takes "dict" and "oldNames". The dictionary is kept only when its
  // `entries` is a list, the old names only when theirs is (else none). Answers whether the
  // dictionary was kept. The dictionary's reader takes these texts over when it exists.
  bool setDict();
  const std::optional<std::string>& dictText() const { return dict_; }
  const std::optional<std::string>& oldNamesText() const { return oldNames_; }
  // Hands the kept dictionary texts over to their reader (both absent afterwards).
  std::optional<std::string> takeDictText() { return std::exchange(dict_, std::nullopt); }
  std::optional<std::string> takeOldNamesText() { return std::exchange(oldNames_, std::nullopt); }

  // The label texts arrived: takes "labels.0", "labels.1", ... in order. The label reader
  // merges the later parts' texts into the first when it exists; until then they are kept as given.
  // Answers the number of parts kept.
  size_t setLabels();
  const std::vector<std::string>& labelParts() const { return labelParts_; }
  // Hands the kept parts over to their reader (none kept afterwards).
  std::vector<std::shared_ptr<const std::string>> takeLabelParts();

 private:
  std::optional<std::string> take(const std::string& key);
  std::map<std::string, std::string> files_;
  std::shared_ptr<const AppData> data_;
  std::optional<std::string> dict_, oldNames_;
  std::vector<std::string> labelParts_;
};

// True when text is one well-formed JSON object whose member "entries" is a list.
bool entriesIsList(const std::string& text);

}  // namespace tivra
