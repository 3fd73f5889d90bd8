// Probe verb "dict": an entry id, product code, English ingredient name or Korean name (optionally
// {"q", "ageMonths", "weightKg"}) -> the dictionary entry with its products, decoded texts,
// special paragraphs and the old brand names that point to it.
#include <map>
#include <memory>
#include <stdexcept>

#include "lib/dict/dict.h"
#include "lib/data/json.h"
#include "probe/blocks_json.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {

// extra is empty when the old names are unavailable; entryJson then writes an empty "oldNames"
// list.
struct Loaded {
  std::shared_ptr<const Dict> dict;
  std::optional<BrandsExtra> extra;
};

// The dictionary and old names of the data folder, read once per folder.
const Loaded& loaded(const std::string& dir) {
  // References into a std::map stay valid when other folders are added, so a result returned
  // earlier can still be used. A failed load throws before anything is stored, so the next call
  // tries again.
  static std::map<std::string, Loaded> cache;
  auto it = cache.find(dir);
  if (it != cache.end()) return it->second;
  auto text = readDataFile(dir, "dict.json");
  if (!text) throw std::runtime_error("no dict.json in " + dir);
  // dict.json is required, while brands_extra.json may be missing: the empty optional from
  // readDataFile is passed straight on.
  auto d = dictFromTexts(std::move(*text), readDataFile(dir, "brands_extra.json"));
  if (!d) throw std::runtime_error("dict.json is not a dictionary file");
  Loaded l{std::make_shared<const Dict>(d->file), std::move(d->extra)};
  return cache.emplace(dir, std::move(l)).first->second;
}

// Tries the most specific key first: entry id, product code, ingredient name, then Korean name.
// The first hit wins, so a text that fits two kinds of key resolves to the earlier one. The
// pointer refers into dict and lives only as long as it does.
const DictEntry* find(const Dict& dict, std::string_view q) {
  if (auto e = dict.get(q)) return e;
  if (auto e = dict.entryOfSeq(q)) return e;
  if (auto e = dict.byIngredient(q)) return e;
  // The Korean name has to match exactly, byte for byte, and the first such entry is taken.
  // Iterating by reference is essential, since the address of e is returned.
  for (auto& e : dict.file().entries)
    if (e.ko == q) return &e;
  return nullptr;
}

// A missing value becomes the bare word null, without quotes, so it cannot be confused with a
// text.
std::string optJson(const std::optional<std::string_view>& s) { return s ? json::quote(*s) : "null"; }

std::string entryJson(const Loaded& l, const DictEntry& e, const std::optional<TablePatient>& patient) {
  const Dict& dict = *l.dict;
  DictDisplay disp = dictDisplay(e);
  std::string out = "{\"id\":" + json::quote(e.id) + ",\"ko\":" + json::quote(e.ko) + ",\"en\":" + json::quote(e.en) +
                    ",\"atc\":" + json::quote(e.atc) + ",\"cls\":" + json::quote(e.cls) +
                    ",\"spclty\":" + json::quote(e.spclty) + ",\"see\":" + optJson(e.see) +
                    ",\"display\":{\"title\":" + json::quote(disp.title) + ",\"subtitle\":" + json::quote(disp.subtitle) +
                    ",\"long\":" + (disp.isLong ? "true" : "false") + "},\"products\":[";
  for (size_t i = 0; i < e.products.size(); ++i) {
    // Products are unpacked one at a time while writing; the link is built from the product code
    // and is not read from the entry.
    DictProduct p = dictProduct(e.products[i]);
    out += std::string(i ? "," : "") + "{\"seq\":" + json::quote(p.seq) + ",\"display\":" + json::quote(p.display) +
           ",\"maker\":" + json::quote(p.maker) + ",\"insured\":" + (p.insured ? "true" : "false") +
           ",\"otc\":" + (p.otc ? "true" : "false") + ",\"form\":" + json::quote(p.form) +
           ",\"textIdx\":" + std::to_string(p.textIdx) + ",\"url\":" + json::quote(urlMfds(p.seq)) + "}";
  }
  out += "],\"texts\":[";
  for (size_t i = 0; i < e.texts.size(); ++i) {
    const DictTextSet& t = e.texts[i];
    // The patient goes to every blocksJson call of the entry, so tables in both main texts and in
    // the special paragraphs all get their "match".
    out += std::string(i ? "," : "") + "{\"from\":" + json::quote(t.from) +
           ",\"ee\":" + blocksJson(dict.blocks(t.ee), patient) + ",\"ud\":" + blocksJson(dict.blocks(t.ud), patient) +
           ",\"special\":[";
    // Each special paragraph pairs a tag with its blocks. The raw tag is written next to its
    // label, so callers can test the tag without depending on the label's wording.
    const SpecialParagraphs& sp = dict.special(t.sp);
    for (size_t k = 0; k < sp.size(); ++k)
      out += std::string(k ? "," : "") + "{\"tag\":" + json::quote(sp[k].first) +
             ",\"label\":" + json::quote(specialLabel(sp[k].first)) + ",\"blocks\":" + blocksJson(sp[k].second, patient) +
             "}";
    out += "]}";
  }
  out += "],\"oldNames\":[";
  bool first = true;
  if (l.extra) {
    // An old name may point at the entry itself or at the drug it refers to: id "a" with see "b"
    // accepts both "dict:a" and "drug:b".
    std::string target = "dict:" + std::string(e.id);
    std::string drugTarget = e.see ? "drug:" + std::string(*e.see) : std::string();
    for (auto& o : l.extra->old_names) {
      // The empty check matters for entries without see: their drugTarget is an empty string,
      // which would otherwise match an old name whose target is empty.
      if (o.target != target && (drugTarget.empty() || o.target != drugTarget)) continue;
      out += std::string(first ? "" : ",") + "{\"name\":" + json::quote(o.name) + ",\"target\":" + json::quote(o.target) +
             ",\"cancelled\":" + json::quote(o.cancelled) + "}";
      // Skipped names make the loop position useless for placing commas, so the flag changes only
      // once a name has been written.
      first = false;
    }
  }
  return out + "]}";
}

Verb dictVerb("dict", [](Context& ctx, const rapidjson::Value& arg) {
  std::optional<std::string> q;
  // A bare string is the query itself; any other request has to carry it in "q".
  if (arg.IsString()) q = std::string(arg.GetString(), arg.GetStringLength());
  else q = json::str(arg, "q");
  if (!q) throw std::runtime_error("dict expects an id or name, or {q, ageMonths, weightKg}");
  // The result refers to the static cache, so the entry found in it stays valid while its JSON is
  // written.
  const Loaded& l = loaded(ctx.dataDir);
  const DictEntry* e = find(*l.dict, *q);
  if (!e) throw std::runtime_error("no dictionary entry for " + *q);
  return entryJson(l, *e, patientOf(arg));
});

}  // namespace
}  // namespace tivra::probe
