/*
 * Turns the data files, or one bundle holding them all, into a single AppData object with typed
 * lists for the required parts and JSON text for most optional ones. Both loaders build a fresh
 * object and hand it over in the result only once the required lists are in place; otherwise the
 * result carries an error and no data. Optional parts that are absent or malformed stay unset
 * without failing the load. One table of keys and member pointers drives both loaders and the
 * count summary, so they cover the same raw members.
 */
#include "lib/appdata.h"

#include "lib/data_check.h"
#include "lib/json.h"

namespace tivra {
namespace {

using V = rapidjson::Value;
using RawMember = std::optional<std::string> AppData::*;

// Pairs a JSON key with a pointer to the AppData member that holds it. A new raw member needs a
// row in kRaw to be loaded and counted, and a row in dataFiles() if it also has a file.
struct RawKey {
  const char* key;
  RawMember member;
};
// Members kept as JSON text ("terms" is handled apart: only its list is kept).
const RawKey kRaw[] = {
    {"labels", &AppData::labels},       {"formulary", &AppData::formulary}, {"recall", &AppData::recall},
    {"dur", &AppData::dur},             {"renal", &AppData::renal},         {"lactation", &AppData::lactation},
    {"peds", &AppData::peds},           {"peds_abx", &AppData::peds_abx},   {"who_wfh", &AppData::who_wfh},
    {"kr_supply", &AppData::kr_supply}, {"query_rules", &AppData::query_rules}, {"no_typo", &AppData::no_typo},
    {"integrity", &AppData::integrity}, {"purposes", &AppData::purposes},   {"v2", &AppData::v2},
};

// The text itself when it is well-formed JSON other than null.
std::optional<std::string> checkedText(std::string&& text) {
  // The file route keeps the text byte for byte, unlike memberText, which writes it again from a
  // parsed value.
  if (checkJson(text) != JsonCheck::Value) return std::nullopt;
  return std::move(text);
}

// Writing a value back to text recurses once per level: members nested deeper than any data file
// needs are treated as malformed rather than written.
constexpr size_t kMaxDepth = 256;

// Walks the value with its own stack instead of recursion, so deep input cannot exhaust the call
// stack during the check itself. The root counts as level 1 and only arrays and objects are
// pushed: 256 nested arrays pass, 257 fail.
bool shallow(const V& v) {
  std::vector<std::pair<const V*, size_t>> stack{{&v, 1}};
  while (!stack.empty()) {
    // Pointer and depth are copied out before pop_back, which destroys the entry they come from.
    const V* x = stack.back().first;
    size_t depth = stack.back().second;
    stack.pop_back();
    if (depth > kMaxDepth) return false;
    auto push = [&](const V& e) {
      if (e.IsArray() || e.IsObject()) stack.emplace_back(&e, depth + 1);
    };
    if (x->IsArray())
      for (auto& e : x->GetArray()) push(e);
    else if (x->IsObject())
      for (auto& m : x->GetObject()) push(m.value);
  }
  return true;
}

// The depth check has to come before json::write, whose recursion it bounds.
std::optional<std::string> memberText(const V* v) {
  if (!v || !shallow(*v)) return std::nullopt;
  return json::write(*v);
}

std::optional<std::string> listText(const V* v) {
  if (!v || !v->IsArray()) return std::nullopt;
  return memberText(v);
}

// The pointer leads into the map itself, which lets readAppData move a text out instead of copying
// it.
std::string* findFile(std::map<std::string, std::string>& files, const char* key) {
  auto it = files.find(key);
  return it == files.end() ? nullptr : &it->second;
}

// A required file's list: from member `listKey` of the file's object, or the whole file when listKey is null.
template <class T>
bool readRequired(std::map<std::string, std::string>& files, const char* key, const char* listKey,
                  T (*read)(const V&), std::vector<T>& out, std::string& error) {
  // The key must have a row in dataFiles(): the pointer is used for error texts without a null
  // check.
  const DataFile* f = dataFile(key);
  const std::string* text = findFile(files, key);
  if (!text) {
    error = std::string(f->path) + ": missing";
    return false;
  }
  rapidjson::Document doc;
  std::string err;
  if (!json::parse(*text, doc, &err)) {
    error = std::string(f->path) + ": " + err;
    return false;
  }
  // With a null listKey the document root must be the array, as for sources; otherwise the list
  // sits under its name, as in {"drugs": [...]}.
  const V* list = listKey ? json::get(doc, listKey) : &doc;
  if (!list || !list->IsArray()) {
    error = std::string(f->path) + ": " + (listKey ? "no \"" + std::string(listKey) + "\" list" : "not a list");
    return false;
  }
  out = readList(list, read);
  return true;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so pointers returned by
// dataFile stay valid. The rows flagged true are the ones readAppData refuses to load without.
const std::vector<DataFile>& dataFiles() {
  static const std::vector<DataFile> files = {
      {"drugs", "data/drugs.json", true, 1},
      {"sets", "data/sets.json", true, 1},
      {"cards", "data/cards.json", true, 1},
      {"sources", "data/sources.json", true, 1},
      {"labels", "data/labels.json", false, 1},
      {"formulary", "data/formulary.json", false, 1},
      {"terms", "data/terms.json", false, 1},
      {"recall", "data/recall.json", false, 1},
      {"dur", "data/dur.json", false, 1},
      {"renal", "data/renal.json", false, 1},
      {"lactation", "data/lactation.json", false, 2},
      {"peds", "data/peds.json", false, 3},
      {"peds_abx", "data/peds_abx.json", false, 4},
      {"supplies", "data/supplies.json", false, 5},
      {"who_wfh", "data/who_wfh.json", false, 6},
      {"kr_supply", "data/kr_supply.json", false, 7},
      {"query_rules", "data/query_rules.json", false, 8},
      {"no_typo", "data/noTypo.json", false, 9},
      {"integrity", "data/integrity_patterns.json", false, 10},
      {"purposes", "data/purposes.json", false, 11},
      {"v2", "data/v2.json", false, 12},
  };
  return files;
}

const DataFile* dataFile(std::string_view key) {
  for (auto& f : dataFiles())
    if (key == f.key) return &f;
  return nullptr;
}

AppDataResult readAppData(const std::map<std::string, std::string>& files) {
  // The explicit copy selects the rvalue overload, which moves texts out of its map; the caller's
  // map stays intact. Passing `files` directly would call this same overload without end.
  return readAppData(std::map<std::string, std::string>(files));
}

AppDataResult readAppData(std::map<std::string, std::string>&& files) {
  auto d = std::make_shared<AppData>();
  AppDataResult res;
  // The || chain stops at the first failure, so the error names the first bad file in this order
  // and the data pointer stays empty.
  if (!readRequired(files, "drugs", "drugs", readDrug, d->drugs, res.error) ||
      !readRequired(files, "sets", "sets", readSet, d->sets, res.error) ||
      !readRequired(files, "cards", "cards", readCard, d->cards, res.error) ||
      !readRequired(files, "sources", nullptr, readSource, d->sources, res.error))
    return res;

  // Moving the text leaves the map entry unspecified, which is fine because each raw key is read
  // once.
  for (auto& r : kRaw)
    if (std::string* text = findFile(files, r.key)) (*d).*r.member = checkedText(std::move(*text));

  if (const std::string* text = findFile(files, "terms")) {
    rapidjson::Document doc;
    if (json::parse(*text, doc)) d->terms = listText(json::get(doc, "terms"));
  }
  if (const std::string* text = findFile(files, "supplies")) {
    rapidjson::Document doc;
    if (json::parse(*text, doc) && doc.IsObject()) d->supplies = readSuppliesFile(doc);
  }
  res.data = std::move(d);
  return res;
}

AppDataResult readAppDataBundle(std::string_view text, bool labelsPartial) {
  AppDataResult res;
  rapidjson::Document doc;
  std::string err;
  if (!json::parse(text, doc, &err)) {
    res.error = "data bundle: " + err;
    return res;
  }
  if (!doc.IsObject()) {
    res.error = "data bundle: not an object";
    return res;
  }
  auto d = std::make_shared<AppData>();
  // All four lists are verified before any is converted, so the json::get results below can be
  // passed on without another check.
  for (const char* key : {"drugs", "sets", "cards", "sources"}) {
    const V* v = json::get(doc, key);
    if (!v || !v->IsArray()) {
      res.error = std::string("data bundle: no \"") + key + "\" list";
      return res;
    }
  }
  d->drugs = readList(json::get(doc, "drugs"), readDrug);
  d->sets = readList(json::get(doc, "sets"), readSet);
  d->cards = readList(json::get(doc, "cards"), readCard);
  d->sources = readList(json::get(doc, "sources"), readSource);
  // The parsed value is written back to text here, so spacing may differ from the file route and
  // members that are too deep become unset.
  for (auto& r : kRaw)
    (*d).*r.member = memberText(json::get(doc, r.key));
  d->terms = listText(json::get(doc, "terms"));
  if (const V* v = json::get(doc, "supplies"); v && v->IsObject()) d->supplies = readSuppliesFile(*v);
  // Either source is enough: a false argument does not override a true flag inside the bundle.
  d->labelsPartial = labelsPartial || json::isTrue(doc, "labelsPartial");
  d->_updated = json::text(doc, "_updated");
  res.data = std::move(d);
  return res;
}

// Absent optional parts print as null, which keeps them distinct from a present part of size 0.
// For terms and the raw members the number is the length of the stored JSON text in bytes, not a
// count of entries.
std::string appDataCountsJson(const AppData& d) {
  size_t regimens = 0, products = 0, items = 0, flags = 0, rows = 0;
  // The comma operator keeps both sums inside the loop body without braces.
  for (auto& x : d.drugs) regimens += x.regimens.size(), products += x.products.size();
  for (auto& s : d.sets) items += s.items.size(), flags += s.flags.size();
  for (auto& c : d.cards) rows += c.weight_doses.size();
  auto count = [](size_t n) { return std::to_string(n); };
  std::string out = "{\"drugs\":" + count(d.drugs.size()) + ",\"regimens\":" + count(regimens) +
                    ",\"products\":" + count(products) + ",\"sets\":" + count(d.sets.size()) +
                    ",\"set_items\":" + count(items) + ",\"set_flags\":" + count(flags) +
                    ",\"cards\":" + count(d.cards.size()) + ",\"weight_doses\":" + count(rows) +
                    ",\"sources\":" + count(d.sources.size()) +
                    ",\"supplies\":" + (d.supplies ? count(d.supplies->items.size()) : "null") +
                    ",\"terms\":" + (d.terms ? count(d.terms->size()) : "null");
  for (auto& r : kRaw) {
    auto& m = d.*r.member;
    out += ",\"" + std::string(r.key) + "\":" + (m ? count(m->size()) : "null");
  }
  out += ",\"labelsPartial\":" + std::string(d.labelsPartial ? "true" : "false");
  out += ",\"_updated\":" + (d._updated ? json::quote(*d._updated) : "null") + "}";
  return out;
}

}  // namespace tivra
