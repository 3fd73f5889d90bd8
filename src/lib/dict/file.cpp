// The dictionary and old-brand-names files read whole into compact records that view the file text,
// and the extra entries merged in.
#include "lib/dict/file.h"

#include <cstdint>
#include <unordered_set>

#include "lib/dict/reader.h"

namespace tivra {

// A step of SIZE_MAX bytes lets the reader go through the whole text in one call. If the text
// proves unusable, takeDict gives none.
std::optional<DictFile> readDictFile(std::shared_ptr<const std::string> text) {
  DictReader r(std::move(text), DictReader::Kind::Dictionary);
  r.step(SIZE_MAX);
  return r.takeDict();
}

std::optional<BrandsExtra> readBrandsExtra(std::shared_ptr<const std::string> text) {
  DictReader r(std::move(text), DictReader::Kind::OldNames);
  r.step(SIZE_MAX);
  return r.takeExtra();
}

void mergeExtraEntries(DictFile& file, const BrandsExtra& extra) {
  if (extra.entries.empty()) return;
  std::unordered_set<std::string_view> ids;
  for (auto& e : file.entries) ids.insert(e.id);
  // The insert both tests and records the id, so an id repeated within the extra entries is added
  // once too.
  for (auto& e : extra.entries)
    if (ids.insert(e.id).second) file.entries.push_back(e);
  // The copied entries still view the extra file's text and arena, so the dictionary must hold
  // those buffers as well.
  file.keep.insert(file.keep.end(), extra.keep.begin(), extra.keep.end());
}

std::optional<DictDownload> dictFromTexts(std::string dictText, std::optional<std::string> extraText) {
  auto file = readDictFile(std::make_shared<const std::string>(std::move(dictText)));
  if (!file) return std::nullopt;
  DictDownload out;
  out.file = std::make_shared<DictFile>(std::move(*file));
  if (extraText) out.extra = readBrandsExtra(std::make_shared<const std::string>(std::move(*extraText)));
  // Merging comes before any Dict is built, because appending may move the entries that Dict
  // points to.
  if (out.extra) mergeExtraEntries(*out.file, *out.extra);
  return out;
}

}  // namespace tivra
