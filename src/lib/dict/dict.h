// dict/: the drug dictionary, old brand names and pill identification.
// The full drug dictionary: entries by id, English ingredient name or product code, decoded
// texts and special paragraphs, product rows, display titles and the agency's product page.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/dict/file.h"
#include "lib/data/textstore.h"

namespace tivra {

// A decoded product row.
struct DictProduct {
  std::string_view seq, display, maker;
  bool insured = false;
  bool otc = false;
  std::string_view form;
  long long textIdx = -1;
};
DictProduct dictProduct(const DictProductRow& row);

class Dict {
 public:
  // Built after extra entries were merged and recalled products moved to the end.
  explicit Dict(std::shared_ptr<const DictFile> file);

  const DictFile& file() const { return *file_; }
  const std::shared_ptr<const DictFile>& fileShared() const { return file_; }
  size_t productCount() const { return productCount_; }

  const DictEntry* get(std::string_view id) const;
  // Entry for an English ingredient name: exact, salt ("vancomycin"), or combination ("a/b").
  const DictEntry* byIngredient(std::string_view en) const;
  // The entry listing that product code (the map is built on first use).
  const DictEntry* entryOfSeq(std::string_view seq) const;

  const std::vector<Block>& blocks(std::optional<std::string_view> key) const { return store().blocks(key); }
  const SpecialParagraphs& special(std::optional<std::string_view> key) const { return store().special(key); }

  // The row with that code, else the first row; none without rows.
  std::optional<DictProduct> product(const DictEntry& entry, std::optional<std::string_view> seq = std::nullopt) const;
  // The text set at the product's index; nullptr without product or with an index out of range.
  const DictTextSet* textOf(const DictEntry& entry, const std::optional<DictProduct>& product) const;
  // The display name of the row with that code, else the code.
  std::string nameOf(const DictEntry& entry, std::string_view seq) const;

 private:
  const TextStore& store() const;
  std::shared_ptr<const DictFile> file_;
  size_t productCount_ = 0;
  std::unordered_map<std::string_view, const DictEntry*> byId_;
  mutable std::unordered_map<std::string_view, const DictEntry*> bySeq_;
  mutable bool bySeqBuilt_ = false;
};

struct DictDisplay {
  std::string title;
  std::string subtitle;
  bool isLong = false;  // a name over 30 characters: title from the first product
};
DictDisplay dictDisplay(const DictEntry& entry);

// The national drug-information site (a setting) and a product's page on it.
inline constexpr const char* MFDS_SITE = "https://nedrug.mfds.go.kr";
std::string urlMfds(std::string_view seq);

// The dictionary's address: none for a page opened from a local file ("file:"); else the
// "tivra-dict" meta content when not empty, else "./dict.json".
std::optional<std::string> dictUrl(std::string_view protocol, std::optional<std::string_view> metaContent);

}  // namespace tivra
