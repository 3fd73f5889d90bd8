// One reader pass over a record list's text, each record item's tree built and dropped in turn.
#include "lib/data/itemread.h"

#include <memory>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "lib/data/jsonread.h"

namespace tivra::json {
namespace {

using Item = std::function<void(const rapidjson::Value*)>;

// The reader's events: followed to find the list; inside a record item, put into the item's tree.
struct ItemEvents {
  const char* listKey;
  const Item& item;
  rapidjson::Document& doc;  // the current item's tree
  size_t depth = 0;          // lists and records open
  size_t listDepth = 0;      // the depth just inside the list while it is open, else 0
  size_t itemDepth = 0;      // the depth just inside the current item, else 0
  bool atKey = false;        // the next value is the top-level member listKey's
  bool decided = false;      // the list was found, or its place holds something else
  bool found = false;

  bool inItem() const { return itemDepth != 0; }
  // A value outside the items starts at the current depth.
  void value(bool isList) {
    bool isTheList = (atKey || (!listKey && depth == 0)) && !decided;
    atKey = false;
    if (!isTheList) return;
    decided = true;
    if (isList) found = true, listDepth = depth + 1;
  }
  bool scalar() { return value(false), true; }

  bool Null() { return inItem() ? doc.Null() : scalar(); }
  bool Bool(bool b) { return inItem() ? doc.Bool(b) : scalar(); }
  bool Int(int i) { return inItem() ? doc.Int(i) : scalar(); }
  bool Uint(unsigned i) { return inItem() ? doc.Uint(i) : scalar(); }
  bool Int64(int64_t i) { return inItem() ? doc.Int64(i) : scalar(); }
  bool Uint64(uint64_t i) { return inItem() ? doc.Uint64(i) : scalar(); }
  bool Double(double d) { return inItem() ? doc.Double(d) : scalar(); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    return inItem() ? sendNumber(*this, std::string_view(s, n)) : scalar();
  }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return inItem() ? doc.String(s, n, copy) : scalar(); }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) {
    if (inItem()) return doc.Key(s, n, copy);
    if (depth == 1 && listKey && !decided && std::string_view(s, n) == listKey) atKey = true;
    return true;
  }
  bool StartObject() {
    if (!inItem()) {
      value(false);
      if (listDepth && depth == listDepth) itemDepth = depth + 1;
    }
    ++depth;
    return inItem() ? doc.StartObject() : true;
  }
  bool EndObject(rapidjson::SizeType n) {
    if (inItem()) {
      doc.EndObject(n);
      if (depth == itemDepth) finishItem();
    }
    --depth;
    return true;
  }
  bool StartArray() {
    if (!inItem()) value(true);
    ++depth;
    return inItem() ? doc.StartArray() : true;
  }
  bool EndArray(rapidjson::SizeType n) {
    if (inItem()) doc.EndArray(n);
    else if (depth == listDepth) listDepth = 0;
    --depth;
    return true;
  }

  // The item's tree is whole on the document's stack: made its root, handed over, dropped.
  void finishItem() {
    auto asIs = [](rapidjson::Document&) { return true; };
    doc.Populate(asIs);
    item(&doc);
    doc.SetNull();
    doc.GetAllocator().Clear();
    itemDepth = 0;
  }
};

}  // namespace

ItemsRead forEachItem(std::string_view text, const char* listKey, const Item& item, std::string* error) {
  // Most items' trees fit in the first block, which every item uses again (not zeroed: in
  // WebAssembly memory touched for the first time is slow, and an item touches only what it needs).
  constexpr size_t kBlock = 256 * 1024;
  std::unique_ptr<char[]> block(new char[kBlock]);
  bool found = false, again = false;
  std::string tamed;
  rapidjson::ParseResult result = readJson(text, tamed, [&](std::string_view t) {
    if (again) item(nullptr);
    again = true;
    rapidjson::MemoryPoolAllocator<> pool(block.get(), kBlock);
    rapidjson::Document doc(&pool);
    ItemEvents events{listKey, item, doc};
    rapidjson::MemoryStream ms(t.data(), t.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(ms);
    rapidjson::ParseResult r = rapidjson::Reader().Parse<kReadFlags>(in, events);
    found = events.found;
    return r;
  });
  if (result.IsError()) {
    if (error) *error = parseErrorText(result);
    return ItemsRead::Malformed;
  }
  return found ? ItemsRead::Ok : ItemsRead::NoList;
}

}  // namespace tivra::json
