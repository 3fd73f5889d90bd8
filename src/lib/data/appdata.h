// data/: the reference data: records, the bundle, tolerant JSON readers, ranges and the file checks.
// AppData, the read-only bundle of reference data the application is built from, and its two
// start-up readers: the separate data files by key, or one bundle object holding every member.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/data_check.h"
#include "lib/data/records.h"

namespace tivra {

struct AppData {
  std::vector<Drug> drugs;
  std::vector<Set> sets;
  std::vector<Card> cards;
  std::vector<Source> sources;
  std::optional<SuppliesFile> supplies;

  // Members whose formats have readers of their own elsewhere, kept as the JSON text of the member's
  // value; nullopt when absent or malformed. `terms` holds the list itself (not terms.json's wrapper).
  // `labels` read with LabelCheck::Later is kept as handed over, checked by its reader (LabelsBuild).
  std::optional<std::string> labels, formulary, terms, recall, dur, renal, lactation, peds, peds_abx, who_wfh,
      kr_supply, query_rules, no_typo, integrity, purposes, v2;

  bool labelsPartial = false;     // the bundle came from the web core file
  std::optional<std::string> _updated;  // only when the bundle object itself carries it
};

// One separate data file: the key it is handed over by, its path, whether start-up fails without it,
// and its loading step (the files of step 1 load together, later steps one at a time in order).
struct DataFile {
  const char* key;
  const char* path;
  bool required;
  int step;
};
// The file's name inside the data folder ("drugs.json" of "data/drugs.json").
inline std::string_view fileName(const DataFile& f) { return std::string_view(f.path).substr(5); }
// All twenty-one files in loading order.
const std::vector<DataFile>& dataFiles();
// The file of a key, or nullptr.
const DataFile* dataFile(std::string_view key);

struct AppDataResult {
  std::shared_ptr<const AppData> data;  // set on success
  std::string error;                     // set on failure: names the file and the cause
  bool ok() const { return data != nullptr; }
};

// When the label file (30 MB at full scale) is checked: at load, a malformed one leaving `labels`
// null; or later, by its reader a slice at a time after the start (the text kept as handed over; a
// malformed one reads as no labels all the same), so that the start does not wait for it.
enum class LabelCheck { AtLoad, Later };

// Builds the bundle from the texts of the files that were found, by key ("drugs", "no_typo", ...).
// A required file that is missing, unparseable or without its list fails with "<path>: <cause>";
// an optional one that is missing or malformed leaves its member null (the label file: see LabelCheck).
AppDataResult readAppData(const std::map<std::string, std::string>& files, LabelCheck labels = LabelCheck::AtLoad);
// The same, taking the texts over: the members kept as text are moved, not copied.
AppDataResult readAppData(std::map<std::string, std::string>&& files, LabelCheck labels = LabelCheck::AtLoad);

// Builds the bundle from one JSON object whose members are AppData's members (the inline data and the
// web core file). A missing or malformed required member fails; `labelsPartial` marks the core file.
AppDataResult readAppDataBundle(std::string_view text, bool labelsPartial = false);
// The same, taking the text over: its largest member kept as text keeps the text's buffer.
AppDataResult readAppDataBundle(std::string&& text, bool labelsPartial = false);
inline AppDataResult readAppDataBundle(const char* text, bool labelsPartial = false) {
  return readAppDataBundle(std::string_view(text), labelsPartial);
}

// A record holding an impossible dose or concentration (see plausible.h): its file, its address
// ("drug:<id>", "card:<id>"), the part of it ("regimen <id>", "product <item_seq>", "weight_doses <n>")
// and the fault. The records stay in the bundle; the lines they would compute are blocked.
struct DataCheck {
  std::string file, record, part;
  DataFault fault;
};
std::vector<DataCheck> dataChecks(const AppData& d);

// Counts per member as one JSON object: record lists by count (with regimens, products, set items and
// flags, weight rows), supplies by item count, the members kept as text by their size in bytes, null
// when absent; plus labelsPartial, _updated and the data checks ("checks": a list of {file, record,
// part, field, what, value}): those of the records (dataChecks) followed by `more`.
std::string appDataCountsJson(const AppData& d, const std::vector<DataCheck>& more = {});

}  // namespace tivra
