// Lazily decoded, memoised lookups in the content-addressed text store.
#include "lib/data/textstore.h"

#include <rapidjson/document.h>

#include "lib/data/json.h"
#include "lib/data/rawjson.h"

namespace tivra {
namespace {
bool parseSpan(std::string_view raw, rapidjson::Document& doc) {
  // The stored text is itself JSON written as a string literal, so one layer of escapes has to
  // come off before it can parse.
  return json::parse(rawjson::unescape(raw), doc);
}
}  // namespace

const std::vector<Block>& TextStore::blocks(std::optional<std::string_view> key) const {
  static const std::vector<Block> kEmpty;
  if (!key || key->empty()) return kEmpty;
  // The memo owns its keys, since the caller's view may not outlive the call.
  std::string k(*key);
  auto hit = blockMemo_.find(k);
  if (hit != blockMemo_.end()) return hit->second;
  std::vector<Block> decoded;
  auto raw = raw_.find(*key);
  if (raw != raw_.end()) {
    rapidjson::Document doc;
    if (parseSpan(raw->second, doc)) decoded = decodeBlocks(doc);
  }
  // Failed lookups are kept as empty lists too, so a key asked for before its add() stays empty:
  // fill the store first. Returned references survive later inserts, as unordered_map does not
  // move its elements.
  return blockMemo_.emplace(std::move(k), std::move(decoded)).first->second;
}

const SpecialParagraphs& TextStore::special(std::optional<std::string_view> key) const {
  static const SpecialParagraphs kEmpty;
  if (!key || key->empty()) return kEmpty;
  std::string k(*key);
  auto hit = specialMemo_.find(k);
  if (hit != specialMemo_.end()) return hit->second;
  SpecialParagraphs out;
  auto raw = raw_.find(*key);
  rapidjson::Document doc;
  if (raw != raw_.end() && parseSpan(raw->second, doc) && doc.IsObject()) {
    // Walking the tags rather than the object's members fixes the output order and drops unknown
    // tags.
    for (const char* tag : SPECIAL_TAGS) {
      auto m = doc.FindMember(tag);
      if (m == doc.MemberEnd() || !m->value.IsArray() || m->value.Empty()) continue;
      out.emplace_back(tag, decodeBlocks(m->value));
    }
  }
  return specialMemo_.emplace(std::move(k), std::move(out)).first->second;
}

const char* specialLabel(std::string_view tag) {
  for (auto& l : SPECIAL_LABEL)
    if (tag == l.tag) return l.label;
  return "";
}

}  // namespace tivra
