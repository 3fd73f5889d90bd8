// The drug dictionary file and the old-brand-names file as compact records: every text field is a
// view into the file's own text (decoded copies only for the few fields with escapes), kept alive
// by the records.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/textstore.h"

namespace tivra {

// The texts of a representative product: text-store keys, absent when null.
struct DictTextSet {
  std::string_view from;
  std::optional<std::string_view> ee, ud, sp;
};

// One licensed product row: [seq, display, maker, flags, form, textIdx].
struct DictProductRow {
  std::string_view seq;
  std::string_view display;
  std::string_view maker;
  long long flags = 0;  // bit 1 insured, bit 2 over the counter
  std::string_view form;
  long long textIdx = -1;  // index into the entry's texts, -1 without text
};

struct DictEntry {
  std::string_view id, ko, en, atc, cls, spclty;
  std::optional<long long> n;
  std::vector<DictTextSet> texts;
  std::vector<DictProductRow> products;
  std::optional<std::string_view> see;  // drug id with a one-line prescription
};

// A discontinued brand name pointing at "drug:<id>" or "dict:<id>".
struct OldName {
  std::string_view name, stem, ko, code, cancelled, target;
};

struct DictFile {
  std::string source, fetched, list_date;
  std::vector<DictEntry> entries;
  std::shared_ptr<const TextStore> texts;
  std::vector<std::shared_ptr<const void>> keep;  // every buffer and arena the views point into
};

struct BrandsExtra {
  std::string source, built, hira_date;
  std::vector<DictEntry> entries;
  std::vector<OldName> old_names;
  std::vector<std::shared_ptr<const void>> keep;
};

// None when the text is not JSON or its `entries` is not a list. The text is shared, never changed.
std::optional<DictFile> readDictFile(std::shared_ptr<const std::string> text);
// None when the text is not JSON or its `entries` is not a list (the file then counts as absent).
std::optional<BrandsExtra> readBrandsExtra(std::shared_ptr<const std::string> text);
// Appends the extra entries whose ids the dictionary lacks.
void mergeExtraEntries(DictFile& file, const BrandsExtra& extra);

// The two late downloads turned into the dictionary file (extra entries merged) and the old names.
// The controller may still reorder product rows (recalled ones last) before building `Dict`.
struct DictDownload {
  std::shared_ptr<DictFile> file;
  std::optional<BrandsExtra> extra;
};
// None when the dictionary text is unusable; an unusable extra text gives no old names.
std::optional<DictDownload> dictFromTexts(std::string dictText, std::optional<std::string> extraText);

}  // namespace tivra
