#include "lib/data/web_files.h"

#include <optional>
#include <set>
#include <string_view>

#include "lib/data/appdata.h"
#include "lib/data/data_check.h"
#include "lib/data/json.h"

namespace tivra {
namespace {

// The member of that key as written; the last one when repeated, as JSON.parse keeps it.
std::optional<std::string_view> memberOf(const std::vector<JsonMember>& ms, std::string_view key) {
  std::optional<std::string_view> v;
  for (const JsonMember& m : ms)
    if (m.key == key) v = m.value;
  return v;
}

void addMember(std::string& obj, std::string_view key, std::string_view value) {
  if (obj.size() > 1) obj += ',';
  obj.append(1, '"').append(key).append("\":").append(value);
}

// The member of a data file that the bundle holds: the list inside its object for these files, the
// whole file for the others.
const char* listKey(std::string_view key) {
  for (const char* k : {"drugs", "sets", "cards", "terms"})
    if (key == k) return k;
  return nullptr;
}

struct LabelFile {
  std::vector<JsonMember> top, texts;
  std::string_view drugs;
};

// The label file's members and its text store; none unless both "texts" and "drugs" are objects.
std::optional<LabelFile> readLabelFile(std::string_view text) {
  LabelFile f;
  if (!jsonObjectMembers(text, f.top)) return std::nullopt;
  auto texts = memberOf(f.top, "texts");
  auto drugs = memberOf(f.top, "drugs");
  if (!texts || !drugs || drugs->front() != '{' || !jsonObjectMembers(*texts, f.texts)) return std::nullopt;
  f.drugs = *drugs;
  return f;
}

// The text keys the products' dosage texts name.
std::set<std::string, std::less<>> dosageKeys(std::string_view drugs) {
  std::set<std::string, std::less<>> keys;
  rapidjson::Document d;
  if (!json::parse(drugs, d) || !d.IsObject()) return keys;
  for (auto& drug : d.GetObject()) {
    const rapidjson::Value* products = json::get(drug.value, "products");
    if (!products || !products->IsArray()) continue;
    for (auto& p : products->GetArray())
      if (auto ud = json::str(json::get(p, "ud"))) keys.insert(*ud);
  }
  return keys;
}

// A label file of the metadata and drugs (when `head`) and the texts given.
std::string labelObject(const LabelFile& f, bool head, const std::vector<const JsonMember*>& texts) {
  std::string out = "{";
  if (head) {
    for (const char* k : {"_source", "_fetched"})
      if (auto v = memberOf(f.top, k)) addMember(out, k, *v);
    addMember(out, "drugs", f.drugs);
  }
  std::string store = "{";
  for (const JsonMember* m : texts) addMember(store, m->key, m->value);
  addMember(out, "texts", store + "}");
  return out + "}";
}

// The text store cut into at most n runs of about equal size, in file order; the first run is never empty.
std::vector<std::vector<const JsonMember*>> cutTexts(const std::vector<JsonMember>& texts, size_t n) {
  size_t total = 0;
  for (const JsonMember& m : texts) total += m.key.size() + m.value.size();
  std::vector<std::vector<const JsonMember*>> runs(1);
  size_t done = 0;
  for (const JsonMember& m : texts) {
    if (runs.size() < n && !runs.back().empty() && done * n >= total * runs.size()) runs.emplace_back();
    runs.back().push_back(&m);
    done += m.key.size() + m.value.size();
  }
  return runs;
}

}  // namespace

WebFiles webFiles(const std::map<std::string, std::string>& files, size_t parts) {
  WebFiles w;
  std::string core = "{";
  for (const DataFile& f : dataFiles()) {
    auto it = files.find(f.key);
    std::string_view text = it == files.end() ? std::string_view() : json::withoutBom(it->second);
    std::optional<std::string_view> value;
    std::vector<JsonMember> top;
    if (text.empty()) {
      if (f.required) w.error = std::string(f.path) + ": missing";
    } else if (checkJson(text) != JsonCheck::Value) {
      if (f.required) w.error = std::string(f.path) + ": not JSON";
    } else if (const char* list = listKey(f.key)) {
      if (jsonObjectMembers(text, top)) value = memberOf(top, list);
      if (value && value->front() != '[') value.reset();
      if (!value && f.required) w.error = std::string(f.path) + ": no \"" + list + "\" list";
    } else if (f.required && text[text.find_first_not_of(" \t\r\n")] != '[') {
      w.error = std::string(f.path) + ": not a list";  // the record files without a wrapper (sources)
    } else {
      value = text;
    }
    if (!w.ok()) return w;
    if (!value) continue;
    if (std::string_view(f.key) != "labels") {
      addMember(core, f.key, *value);
      continue;
    }
    std::optional<LabelFile> labels = readLabelFile(*value);
    if (!labels) continue;  // as the page reads it: no labels
    auto keys = dosageKeys(labels->drugs);
    std::vector<const JsonMember*> dosage;
    for (const JsonMember& m : labels->texts)
      if (keys.count(m.key)) dosage.push_back(&m);
    addMember(core, "labels", labelObject(*labels, true, dosage));
    auto runs = cutTexts(labels->texts, parts ? parts : 1);
    for (size_t i = 0; i < runs.size(); ++i) w.labelParts.push_back(labelObject(*labels, i == 0, runs[i]));
  }
  w.core = core + "}";
  return w;
}

}  // namespace tivra
