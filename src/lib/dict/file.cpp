// Reading the dictionary and old-brand-names files into compact records that view the file text.
#include "lib/dict/file.h"

#include <unordered_set>

#include "lib/data/rawjson.h"

namespace tivra {
namespace {

using rawjson::Arena;
using rawjson::member;
using rawjson::Value;

std::optional<long long> intOf(const Value* v) {
  if (!v || !v->IsNumber()) return std::nullopt;
  if (v->IsInt64()) return v->GetInt64();
  double d = v->GetDouble();
  if (!(d >= -9e15 && d <= 9e15) || static_cast<double>(static_cast<long long>(d)) != d) return std::nullopt;
  return static_cast<long long>(d);
}

DictEntry readEntry(Arena& a, const Value& e) {
  DictEntry out;
  out.id = a.strOr(e, "id");
  out.ko = a.strOr(e, "ko");
  out.en = a.strOr(e, "en");
  out.atc = a.strOr(e, "atc");
  out.cls = a.strOr(e, "cls");
  out.spclty = a.strOr(e, "spclty");
  out.n = intOf(member(e, "n"));
  out.see = a.strField(e, "see");
  if (auto texts = member(e, "texts"); texts && texts->IsArray()) {
    out.texts.reserve(texts->Size());
    for (auto& t : texts->GetArray()) {
      DictTextSet ts;
      if (t.IsObject()) ts = {a.strOr(t, "from"), a.strField(t, "ee"), a.strField(t, "ud"), a.strField(t, "sp")};
      out.texts.push_back(ts);  // kept even when malformed: product rows index by position
    }
  }
  if (auto rows = member(e, "products"); rows && rows->IsArray()) {
    out.products.reserve(rows->Size());
    for (auto& r : rows->GetArray()) {
      if (!r.IsArray()) continue;
      auto at = [&](rapidjson::SizeType i) { return i < r.Size() ? &r[i] : nullptr; };
      DictProductRow row;
      row.seq = a.str(at(0)).value_or("");
      row.display = a.str(at(1)).value_or("");
      row.maker = a.str(at(2)).value_or("");
      row.flags = intOf(at(3)).value_or(0);
      row.form = a.str(at(4)).value_or("");
      row.textIdx = intOf(at(5)).value_or(-1);
      out.products.push_back(row);
    }
  }
  return out;
}

std::vector<DictEntry> readEntries(Arena& a, const Value& list) {
  std::vector<DictEntry> out;
  out.reserve(list.Size());
  for (auto& e : list.GetArray())
    if (e.IsObject()) out.push_back(readEntry(a, e));
  return out;
}

// The parsed tree of a file whose `entries` is a list; false otherwise.
bool parseWithEntries(const std::shared_ptr<const std::string>& text, rapidjson::Document& doc) {
  if (!text || !rawjson::parse(*text, doc) || !doc.IsObject()) return false;
  auto entries = member(doc, "entries");
  return entries && entries->IsArray();
}

}  // namespace

std::optional<DictFile> readDictFile(std::shared_ptr<const std::string> text) {
  rapidjson::Document doc;
  if (!parseWithEntries(text, doc)) return std::nullopt;
  auto arena = std::make_shared<Arena>();
  Arena& a = *arena;
  DictFile out;
  out.source = std::string(a.strOr(doc, "_source"));
  out.fetched = std::string(a.strOr(doc, "_fetched"));
  out.list_date = std::string(a.strOr(doc, "_list_date"));
  out.entries = readEntries(a, *member(doc, "entries"));
  auto store = std::make_shared<TextStore>();
  if (auto texts = member(doc, "texts"); texts && texts->IsObject())
    for (auto& t : texts->GetObject())
      if (auto raw = rawjson::raw(&t.value)) store->add(a.text(*rawjson::raw(&t.name)), *raw);
  out.texts = std::move(store);
  out.keep = {std::move(text), std::move(arena)};
  return out;
}

std::optional<BrandsExtra> readBrandsExtra(std::shared_ptr<const std::string> text) {
  rapidjson::Document doc;
  if (!parseWithEntries(text, doc)) return std::nullopt;
  auto arena = std::make_shared<Arena>();
  Arena& a = *arena;
  BrandsExtra out;
  out.source = std::string(a.strOr(doc, "_source"));
  out.built = std::string(a.strOr(doc, "_built"));
  out.hira_date = std::string(a.strOr(doc, "hira_date"));
  out.entries = readEntries(a, *member(doc, "entries"));
  if (auto names = member(doc, "old_names"); names && names->IsArray()) {
    out.old_names.reserve(names->Size());
    for (auto& o : names->GetArray()) {
      if (!o.IsObject()) continue;
      out.old_names.push_back({a.strOr(o, "name"), a.strOr(o, "stem"), a.strOr(o, "ko"), a.strOr(o, "code"),
                               a.strOr(o, "cancelled"), a.strOr(o, "target")});
    }
  }
  out.keep = {std::move(text), std::move(arena)};
  return out;
}

void mergeExtraEntries(DictFile& file, const BrandsExtra& extra) {
  if (extra.entries.empty()) return;
  std::unordered_set<std::string_view> ids;
  for (auto& e : file.entries) ids.insert(e.id);
  for (auto& e : extra.entries)
    if (ids.insert(e.id).second) file.entries.push_back(e);
  file.keep.insert(file.keep.end(), extra.keep.begin(), extra.keep.end());
}

std::optional<DictDownload> dictFromTexts(std::string dictText, std::optional<std::string> extraText) {
  auto file = readDictFile(std::make_shared<const std::string>(std::move(dictText)));
  if (!file) return std::nullopt;
  DictDownload out;
  out.file = std::make_shared<DictFile>(std::move(*file));
  if (extraText) out.extra = readBrandsExtra(std::make_shared<const std::string>(std::move(*extraText)));
  if (out.extra) mergeExtraEntries(*out.file, *out.extra);
  return out;
}

}  // namespace tivra
