// The content-addressed text store of the label file and the dictionary: each key maps to the raw
// (still escaped) literal of its stored text inside the file's one buffer; a text is unescaped,
// parsed and decoded on first request and kept.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/label/text.h"

namespace tivra {

// Patient-group paragraphs of a precautions text, in SPECIAL_TAGS order, only non-empty tags.
using SpecialParagraphs = std::vector<std::pair<std::string, std::vector<Block>>>;

class TextStore {
 public:
  // Both views are raw literals of the file; they must outlive the store (the owner keeps the buffer).
  void add(std::string_view key, std::string_view raw) { raw_.emplace(key, raw); }
  size_t size() const { return raw_.size(); }
  bool has(std::string_view key) const { return raw_.count(key) > 0; }

  // Decoded blocks of a key; an absent or empty key, or a text that is not a block list, gives [].
  const std::vector<Block>& blocks(std::optional<std::string_view> key) const;
  // The special paragraphs stored under a key; absent or malformed gives an empty list.
  const SpecialParagraphs& special(std::optional<std::string_view> key) const;

 private:
  std::unordered_map<std::string_view, std::string_view> raw_;
  mutable std::unordered_map<std::string, std::vector<Block>> blockMemo_;
  mutable std::unordered_map<std::string, SpecialParagraphs> specialMemo_;
};

// The patient-group tags of special paragraphs, in screen order, and their Korean labels.
inline constexpr const char* SPECIAL_TAGS[] = {"renal", "hepatic", "elderly", "child", "lactation"};
struct SpecialLabel {
  const char* tag;
  const char* label;
};
inline constexpr SpecialLabel SPECIAL_LABEL[] = {
    {"renal", "신장애"}, {"hepatic", "간장애"}, {"elderly", "고령자"}, {"child", "소아"}, {"lactation", "수유부"}};
// The label of a tag; "" for any other tag.
const char* specialLabel(std::string_view tag);

}  // namespace tivra
