/*
 * Turns JSON text into one AppData, either from separate files by key or from a single bundle
 * object. Both ways read the four required record lists first, item by item, and stop with an
 * error at the first that fails; the optional members follow, those in kRaw staying JSON text.
 * Recalled products are moved last, once the drugs and the recall text are both in place, and the
 * finished data is then handed out as const. The remaining functions walk a finished AppData to
 * collect the faults its records carry and to write its counts as JSON.
 */
#include "lib/data/appdata.h"

#include "lib/data/data_check.h"
#include "lib/data/itemread.h"
#include "lib/data/json.h"
#include "lib/dur/recall.h"

namespace tivra {
namespace {

using V = rapidjson::Value;
using RawMember = std::optional<std::string> AppData::*;

// Ties a key to the AppData field it fills, so that both readers and the counts loop over the same
// table instead of naming each field.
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
  // A bare null counts as absent too, since checkJson reports it apart from Value. The text is
  // moved only after the check has passed.
  if (checkJson(text) != JsonCheck::Value) return std::nullopt;
  return std::move(text);
}

using Members = std::map<std::string, std::string_view>;

// A member key as JSON.parse reads it (escapes decoded).
std::string keyText(std::string_view raw) {
  if (raw.find('\\') == std::string_view::npos) return std::string(raw);
  std::string quoted;
  quoted.reserve(raw.size() + 2);
  quoted.append(1, '"').append(raw).append(1, '"');
  rapidjson::Document d;
  if (json::parse(quoted, d) && d.IsString()) return {d.GetString(), d.GetStringLength()};
  return std::string(raw);
}

// The member texts of a well-formed object text by key; a repeated key keeps its last value, as
// JSON.parse does.
Members members(const std::vector<JsonMember>& list) {
  // The keys are copies but the values are views into the scanned text, so the map is usable only
  // while that text stays alive and unchanged.
  Members out;
  for (auto& m : list) out[keyText(m.key)] = m.value;
  return out;
}

std::string_view member(const Members& m, const char* key) {
  auto it = m.find(key);
  return it == m.end() ? std::string_view() : it->second;
}

// A member kept as text: present and not null; `open` asks for a list ('[') or a record ('{').
std::optional<std::string> memberText(const Members& m, const char* key, char open = 0) {
  // The scanner's views start and end exactly at the value, without blanks around it, which is why
  // comparing with "null" and looking at the first character are enough.
  std::string_view v = member(m, key);
  if (v.empty() || v == "null" || (open && v.front() != open)) return std::nullopt;
  return std::string(v);
}

// An empty file is still found: nullptr means that the key was not handed over at all.
std::string* findFile(std::map<std::string, std::string>& files, const char* key) {
  auto it = files.find(key);
  return it == files.end() ? nullptr : &it->second;
}

// A required file's list: from member `listKey` of the file's object, or the whole file when listKey is null.
template <class T>
bool readRequired(std::map<std::string, std::string>& files, const char* key, const char* listKey,
                  T (*read)(const V&), std::vector<T>& out, std::string& error) {
  // The key must be one of dataFiles(), because f is used for the error text without a null check.
  const DataFile* f = dataFile(key);
  const std::string* text = findFile(files, key);
  if (!text) {
    error = std::string(f->path) + ": missing";
    return false;
  }
  // item by item: the whole file's tree is never built
  std::string err;
  switch (json::readListText(*text, listKey, read, out, &err)) {
    case json::ItemsRead::Ok: return true;
    case json::ItemsRead::Malformed: error = std::string(f->path) + ": " + err; return false;
    case json::ItemsRead::NoList: break;
  }
  // Reached only for NoList. For drugs it gives: data/drugs.json: no "drugs" list; for sources,
  // read with a null listKey: data/sources.json: not a list.
  error = std::string(f->path) + ": " + (listKey ? "no \"" + std::string(listKey) + "\" list" : "not a list");
  return false;
}

// Recalled products go to the end of their drug's list before any product is chosen.
void demoteRecalledProducts(AppData& d) {
  // Needs d.drugs and d.recall filled already. Without a readable recall file the products keep
  // their order.
  if (!d.recall) return;
  if (auto f = readRecallFile(*d.recall)) applyRecall(d.drugs, &*f);
}

}  // namespace

const std::vector<DataFile>& dataFiles() {
  // Built once and kept for the whole run, so the pointers dataFile returns into it stay valid.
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

AppDataResult readAppData(const std::map<std::string, std::string>& files, LabelCheck labels) {
  // The temporary copy selects the overload that takes the texts over, leaving the caller's map as
  // it was.
  return readAppData(std::map<std::string, std::string>(files), labels);
}

AppDataResult readAppData(std::map<std::string, std::string>&& files, LabelCheck labels) {
  auto d = std::make_shared<AppData>();
  AppDataResult res;
  // The || chain stops at the first failing file, so res.error names that one and res.data stays
  // null.
  if (!readRequired(files, "drugs", "drugs", readDrug, d->drugs, res.error) ||
      !readRequired(files, "sets", "sets", readSet, d->sets, res.error) ||
      !readRequired(files, "cards", "cards", readCard, d->cards, res.error) ||
      !readRequired(files, "sources", nullptr, readSource, d->sources, res.error))
    return res;

  for (auto& r : kRaw) {
    std::string* text = findFile(files, r.key);
    if (!text) continue;
    // With LabelCheck::Later the label text is moved in unchecked, so a non-null labels does not
    // yet mean well-formed JSON.
    bool later = r.member == &AppData::labels && labels == LabelCheck::Later;
    (*d).*r.member = later ? std::optional<std::string>(std::move(*text)) : checkedText(std::move(*text));
  }

  // The file wraps its list in an object; the member is set only when that object is well-formed
  // and its "terms" value starts with '['.
  if (const std::string* text = findFile(files, "terms")) {
    std::vector<JsonMember> list;
    if (jsonObjectMembers(*text, list)) d->terms = memberText(members(list), "terms", '[');
  }
  if (const std::string* text = findFile(files, "supplies")) {
    rapidjson::Document doc;
    if (json::parse(*text, doc) && doc.IsObject()) d->supplies = readSuppliesFile(doc);
  }
  demoteRecalledProducts(*d);
  res.data = std::move(d);
  return res;
}

namespace {
// When own is given, it must be the very string that text views, as the last step cuts the result
// out of it by offsets taken from text. With nullptr the members kept as text are copied.
AppDataResult readBundle(std::string_view text, bool labelsPartial, std::string* own) {
  AppDataResult res;
  std::vector<JsonMember> list;
  if (!jsonObjectMembers(text, list)) {
    // Parsed again only to word the error: a text that parses here was well-formed but not an
    // object, anything else reports the parser's own cause.
    rapidjson::Document doc;
    std::string err;
    res.error = json::parse(text, doc, &err) ? "data bundle: not an object" : "data bundle: " + err;
    return res;
  }
  Members m = members(list);
  auto d = std::make_shared<AppData>();
  // The record lists are parsed one member at a time; every other member stays text.
  auto records = [&](const char* key, auto read, auto& out) {
    // Absent, not a list and failed while reading all end in the same message, unlike the separate
    // files, which tell them apart.
    std::string_view v = member(m, key);
    if (v.empty() || v.front() != '[' || json::readListText(v, nullptr, read, out) != json::ItemsRead::Ok) {
      res.error = std::string("data bundle: no \"") + key + "\" list";
      return false;
    }
    return true;
  };
  if (!records("drugs", readDrug, d->drugs) || !records("sets", readSet, d->sets) ||
      !records("cards", readCard, d->cards) || !records("sources", readSource, d->sources))
    return res;
  // the largest member kept as text takes the bundle's own buffer, when it is handed over, instead of a copy
  const RawKey* largest = nullptr;
  if (own)
    for (auto& r : kRaw)
      if (member(m, r.key).size() > (largest ? member(m, largest->key).size() : 0)) largest = &r;
  // The largest member is skipped here and filled at the end, after the last read through the
  // views in m.
  for (auto& r : kRaw)
    if (&r != largest) (*d).*r.member = memberText(m, r.key);
  d->terms = memberText(m, "terms", '[');
  if (auto supplies = memberText(m, "supplies", '{')) {
    rapidjson::Document doc;
    if (json::parse(*supplies, doc)) d->supplies = readSuppliesFile(doc);
  }
  // Either source is enough: the caller's argument or a literal true in the bundle.
  d->labelsPartial = labelsPartial || member(m, "labelsPartial") == "true";
  // Parsed rather than cut out, so that the quotes go and escapes are decoded; an empty string
  // leaves _updated unset.
  if (auto updated = memberText(m, "_updated", '"')) {
    rapidjson::Document doc;
    if (json::parse(*updated, doc) && doc.IsString() && doc.GetStringLength())
      d->_updated = std::string(doc.GetString(), doc.GetStringLength());
  }
  // This must stay after every use of m, because the erasing below overwrites the text its views
  // point into. The null test is repeated here as this member did not pass through memberText.
  std::string_view v = largest ? member(m, largest->key) : std::string_view();
  if (!v.empty() && v != "null") {
    size_t at = static_cast<size_t>(v.data() - text.data()), n = v.size();
    std::string& buffer = *own;
    // The tail goes first so that the offset still holds: with at = 10 and n = 5, erase(15) and
    // then erase(0, 10) leave the five bytes of the value.
    buffer.erase(at + n);
    buffer.erase(0, at);  // moved within memory already touched
    (*d).*largest->member = std::move(buffer);
  }
  // Has to follow the buffer step, since recall may itself be the largest member and would still
  // be unset before it.
  demoteRecalledProducts(*d);
  res.data = std::move(d);
  return res;
}
}  // namespace

AppDataResult readAppDataBundle(std::string_view text, bool labelsPartial) { return readBundle(text, labelsPartial, nullptr); }

AppDataResult readAppDataBundle(std::string&& text, bool labelsPartial) {
  // The view is taken before the call and the string is not moved until the end of readBundle, so
  // view and buffer share the same memory.
  std::string_view view = text;
  return readBundle(view, labelsPartial, &text);
}

std::vector<DataCheck> dataChecks(const AppData& d) {
  std::vector<DataCheck> out;
  // Adds one entry per fault, so a record without faults adds nothing and one with two faults
  // appears twice under the same address.
  auto add = [&](const char* file, const std::string& record, const std::string& part, const DataFaults& faults) {
    for (const DataFault& f : faults) out.push_back({file, record, part, f});
  };
  for (const Drug& g : d.drugs) {
    for (const Regimen& r : g.regimens) add("data/drugs.json", "drug:" + g.id, "regimen " + r.id, r.faults);
    for (const Product& p : g.products) add("data/drugs.json", "drug:" + g.id, "product " + p.item_seq, p.faults);
  }
  for (const Card& c : d.cards)
    for (size_t i = 0; i < c.weight_doses.size(); ++i)
      add("data/cards.json", "card:" + c.id, "weight_doses " + std::to_string(i), c.weight_doses[i].faults);
  return out;
}

std::string appDataCountsJson(const AppData& d, const std::vector<DataCheck>& more) {
  size_t regimens = 0, products = 0, items = 0, flags = 0, rows = 0;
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
  // Sizes are in bytes of JSON text, and a label text taken with LabelCheck::Later is counted
  // although unchecked.
  for (auto& r : kRaw) {
    auto& m = d.*r.member;
    out += ",\"" + std::string(r.key) + "\":" + (m ? count(m->size()) : "null");
  }
  out += ",\"labelsPartial\":" + std::string(d.labelsPartial ? "true" : "false");
  out += ",\"_updated\":" + (d._updated ? json::quote(*d._updated) : "null");
  out += ",\"checks\":[";
  bool first = true;
  std::vector<DataCheck> checks = dataChecks(d);
  checks.insert(checks.end(), more.begin(), more.end());
  for (const DataCheck& c : checks) {
    // The strings come from the data and may hold quotes or backslashes, so each goes through
    // json::quote; the keys are fixed and need none.
    out += std::string(first ? "" : ",") + "{\"file\":" + json::quote(c.file) + ",\"record\":" + json::quote(c.record) +
           ",\"part\":" + json::quote(c.part) + ",\"field\":" + json::quote(c.fault.field) +
           ",\"what\":" + json::quote(c.fault.what) + ",\"value\":" + json::quote(c.fault.value) + "}";
    first = false;
  }
  out += "]}";
  return out;
}

}  // namespace tivra
