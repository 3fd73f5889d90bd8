// label/: licensed label texts: the label file, cleaned texts, dose tables and the minimum age.
// The label file (licensed efficacy, dosage and precaution texts per product) and its reader:
// products by code or name, and the decoded blocks of the shared text store.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/label/table.h"
#include "lib/label/text.h"
#include "lib/data/rawjson.h"
#include "lib/data/textstore.h"

namespace tivra {

// One licensed product. Views point into the label file's buffer, kept by `Labels`.
struct LabelProduct {
  std::string_view item_seq;
  std::string_view name;
  std::string_view permit_date;
  std::string_view change_date;
  std::optional<std::string_view> ee;       // efficacy text key
  std::optional<std::string_view> ud;       // dosage text key
  std::optional<std::string_view> nb;       // precautions text key
  std::optional<std::string_view> ud_from;  // code of the product whose dosage text this one carries
  bool list_only = false;
  std::string url_mfds;  // the product's page on the national drug-information site
};

class Labels {
 public:
  Labels();
  ~Labels();

  // Reads the label file's text, which stays shared and unchanged: texts and fields are views of
  // it. Null when the text is not a JSON object. The bundle's text is read without a copy through
  // std::shared_ptr<const std::string>(bundle, &*bundle->labels).
  static std::shared_ptr<const Labels> fromText(std::shared_ptr<const std::string> text);
  static std::shared_ptr<const Labels> fromText(std::string text);

  std::string fetched;  // "_fetched"
  std::string source;   // "_source"

  // The lookups answer the same whether or not the file's drugs have all been read: a Labels handed
  // out while its reading goes on (LabelsBuild::open) reads the drugs a lookup needs at that moment.

  // The product with that code (the first listed), or nullptr; nullptr for "".
  const LabelProduct* bySeqId(std::string_view seq) const;
  // A product of the drug whose name matches after dropping case, spaces and parentheses.
  const LabelProduct* byName(std::string_view drugId, std::string_view name) const;
  // The drug's products, or an empty list.
  const std::vector<LabelProduct>& products(std::string_view drugId) const;
  // Decoded blocks of a text-store key ([] for an absent or empty key).
  const std::vector<Block>& blocks(std::optional<std::string_view> key) const { return texts_.blocks(key); }
  size_t textCount() const { return texts_.size(); }

 private:
  friend class LabelsBuild;  // reads the file into these
  class Unread;              // the drugs not read yet (label_build.cpp)
  void readDrug(std::string_view drugId) const;                   // unless read
  const LabelProduct* unreadBySeq(std::string_view seq) const;    // bySeqId while drugs are unread
  std::vector<std::shared_ptr<const std::string>> buffers_;  // the file, or the parts of a split one
  std::unique_ptr<rawjson::Arena> arena_;
  TextStore texts_;
  std::unordered_map<std::string_view, std::vector<LabelProduct>> drugs_;
  std::unordered_map<std::string_view, const LabelProduct*> bySeq_;
  std::unique_ptr<Unread> unread_;  // while some drugs are not read yet; bySeq_ is filled once all are
};

}  // namespace tivra
