// Reading, cleaning and writing the device preferences.
#include "lib/prefs/store.h"

#include <rapidjson/document.h>

#include "lib/data/json.h"

namespace tivra {

namespace {
// Loads the preference record field by field into a Prefs that starts with the defaults, and
// writes it back as one JSON object. A missing, unreadable or non-object record gives the defaults
// without a write. Values of the wrong type are passed over, so one bad field does not cost the
// others.
constexpr const char* kDeadKeys[] = {"tivra.hosp.prompt.v1"};
// Must name every field prefsJson writes. A written name missing here would look foreign, and each
// load would save the record again.
constexpr const char* kFields[] = {"theme", "recent", "alwaysOnTop", "mine", "clipSearch", "agreed", "lastPick"};

// The limit counts kept strings, not array items: with a limit of 1, the array 1, "a", "b" gives
// "a".
std::vector<std::string> strings(const rapidjson::Value* v, size_t max) {
  std::vector<std::string> out;
  if (!v || !v->IsArray()) return out;
  for (const auto& item : v->GetArray()) {
    if (out.size() >= max) break;
    if (item.IsString()) out.emplace_back(item.GetString(), item.GetStringLength());
  }
  return out;
}

std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json::quote(items[i]);
  return out + "]";
}
}  // namespace

// Checks the shape only: ten characters, dashes at positions 4 and 7, digits elsewhere. Anything
// else becomes empty.
std::string cleanAgreed(std::string_view raw) {
  if (raw.size() != 10) return {};
  for (size_t i = 0; i < 10; ++i) {
    bool dash = i == 4 || i == 7;
    if (dash ? raw[i] != '-' : (raw[i] < '0' || raw[i] > '9')) return {};
  }
  return std::string(raw);
}

Prefs loadPrefs(Storage& storage) {
  for (const char* k : kDeadKeys) storage.remove(k);
  Prefs p;
  auto text = storage.get(PREFS_KEY);
  if (!text) return p;
  rapidjson::Document doc;
  if (!json::parse(*text, doc)) return p;
  if (!doc.IsObject()) return p;
  // Other values, "system" among them, leave the default in place.
  if (auto t = json::str(doc, "theme"); t && (*t == "light" || *t == "dark")) p.theme = *t;
  p.recent = strings(json::get(doc, "recent"), 8);
  // The default is true, so a missing or non-boolean value must not be read as false.
  if (const auto* v = json::get(doc, "alwaysOnTop"); v && v->IsBool()) p.alwaysOnTop = v->GetBool();
  p.mine = strings(json::get(doc, "mine"), 60);
  p.clipSearch = json::isTrue(doc, "clipSearch");
  if (auto a = json::str(doc, "agreed")) p.agreed = cleanAgreed(*a);
  p.lastPick = cleanLastPick(json::get(doc, "lastPick"));
  bool extra = false;
  for (const auto& m : doc.GetObject()) {
    std::string_view name(m.name.GetString(), m.name.GetStringLength());
    bool known = false;
    for (const char* f : kFields) known = known || name == f;
    extra = extra || !known;
  }
  // Saved only after all fields are read, since the write replaces the whole record. Cleaning a
  // known field does not by itself cause a write.
  if (extra) savePrefs(storage, p);
  return p;
}

// lastPick becomes an object whose keys follow the order of the pairs; the other fields have a
// fixed order.
std::string prefsJson(const Prefs& p) {
  std::string pick = "{";
  for (size_t i = 0; i < p.lastPick.size(); ++i)
    pick += (i ? "," : "") + json::quote(p.lastPick[i].first) + ":" + json::quote(p.lastPick[i].second);
  pick += "}";
  return "{\"theme\":" + json::quote(p.theme) + ",\"recent\":" + list(p.recent) +
         ",\"alwaysOnTop\":" + (p.alwaysOnTop ? "true" : "false") + ",\"mine\":" + list(p.mine) +
         ",\"clipSearch\":" + (p.clipSearch ? "true" : "false") + ",\"agreed\":" + json::quote(p.agreed) +
         ",\"lastPick\":" + pick + "}";
}

void savePrefs(Storage& storage, const Prefs& p) { storage.set(PREFS_KEY, prefsJson(p)); }

}  // namespace tivra
