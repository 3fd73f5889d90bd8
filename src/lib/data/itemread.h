// Reading the record list of a large JSON text item by item: one pass of the reader in which each
// record item's small tree is built, handed over and dropped before the next, so that the tree of
// the whole file (several MiB of fresh memory for drugs.json at every start) is never held.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

namespace tivra::json {

enum class ItemsRead { Ok, Malformed, NoList };

// Hands each record (object) item of the list to `item`, in order; other items are skipped. The list
// is the whole text when listKey is null, else the value of the top-level object's first member
// listKey (the member json::get finds). Each item's tree is the one json::parse would have built for
// it; it lives until `item` returns. `item(nullptr)` says: drop what was handed over, the reading
// starts again (a number too big for the reader is tamed as json::parse does). Malformed JSON sets
// *error exactly as json::parse does; NoList when the text is well-formed but holds no such list.
ItemsRead forEachItem(std::string_view text, const char* listKey,
                      const std::function<void(const rapidjson::Value*)>& item, std::string* error = nullptr);

// The records of the list's record items, read by `read`, as readList reads them from a whole tree;
// `out` is set only when the result is Ok.
template <class T>
ItemsRead readListText(std::string_view text, const char* listKey, T (*read)(const rapidjson::Value&),
                       std::vector<T>& out, std::string* error = nullptr) {
  std::vector<T> list;
  ItemsRead r = forEachItem(
      text, listKey, [&](const rapidjson::Value* v) { v ? list.push_back(read(*v)) : list.clear(); }, error);
  if (r == ItemsRead::Ok) out = std::move(list);
  return r;
}

}  // namespace tivra::json
