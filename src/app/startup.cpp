// The core's side of start-up: handed-over file texts, AppData, and the late files.
#include "app/startup.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "lib/data/json.h"
#include "lib/data/jsonread.h"

namespace tivra {

namespace {
// Text decoding drops a leading byte-order mark, as the browser's JSON reading does.
void dropBom(std::string& s) {
  if (json::withoutBom(s).size() != s.size()) s.erase(0, 3);
}
}  // namespace

char* Startup::fileBuffer(const std::string& key, size_t n) {
  std::string& s = files_[key];
#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION)
  // Not zeroed first: the shell writes every byte before the file is read (a file not written to
  // its end is dropped). In WebAssembly memory touched for the first time is slow, and zeroing the
  // 24 MB dictionary's buffer held the page for 80-190 ms; its chunks now touch it a slice at a time.
  s.clear();
  s.__resize_default_init(n);
#else
  s.assign(n, '\0');
#endif
  return s.data();
}

void Startup::putFile(const std::string& key, std::string text) { files_[key] = std::move(text); }

std::optional<std::string> Startup::take(const std::string& key) {
  auto it = files_.find(key);
  if (it == files_.end()) return std::nullopt;
  std::string s = std::move(it->second);
  files_.erase(it);
  dropBom(s);
  return s;
}

std::string Startup::loadFiles() {
  std::map<std::string, std::string> found;
  for (const DataFile& f : dataFiles())
    if (auto t = take(f.key)) found.emplace(f.key, std::move(*t));
  // the label file is checked by its reading after the start
  AppDataResult r = readAppData(std::move(found), LabelCheck::Later);
  if (!r.ok()) return r.error.empty() ? std::string("data: unreadable") : r.error;
  data_ = r.data;
  return {};
}

std::string Startup::loadBundle(bool labelsPartial) {
  auto text = take("bundle");
  if (!text) return "data bundle: missing";
  AppDataResult r = readAppDataBundle(std::move(*text), labelsPartial);
  if (!r.ok()) return r.error.empty() ? std::string("data bundle: unreadable") : r.error;
  data_ = r.data;
  return {};
}

bool Startup::setDict() {
  auto dict = take("dict");
  auto old = take("oldNames");
  if (!dict || !entriesIsList(*dict)) return false;
  dict_ = std::move(dict);
  oldNames_.reset();
  if (old && entriesIsList(*old)) oldNames_ = std::move(old);
  return true;
}

size_t Startup::setLabels() {
  std::vector<std::string> parts;
  for (size_t i = 0;; ++i) {
    auto t = take("labels." + std::to_string(i));
    if (!t) break;
    parts.push_back(std::move(*t));
  }
  if (!parts.empty()) labelParts_ = std::move(parts);
  return labelParts_.size();
}

std::vector<std::shared_ptr<const std::string>> Startup::takeLabelParts() {
  std::vector<std::shared_ptr<const std::string>> out;
  for (std::string& p : labelParts_) out.push_back(std::make_shared<const std::string>(std::move(p)));
  labelParts_.clear();
  return out;
}

namespace {
// Streams through the text without building a tree: notes the kind of the top-level
// member "entries" (the last one wins, as in JSON.parse).
struct EntriesCheck : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, EntriesCheck> {
  int depth = 0;
  bool topIsObject = false;
  bool atEntries = false;    // the next value is the top-level "entries"
  bool entriesList = false;
  bool Default() { return value(false); }
  bool value(bool isArray) {
    if (depth == 1 && atEntries) entriesList = isArray;
    atEntries = false;
    return true;
  }
  bool StartObject() {
    if (depth == 0) topIsObject = true;
    value(false);
    ++depth;
    return true;
  }
  bool EndObject(rapidjson::SizeType) { --depth; return true; }
  bool StartArray() {
    value(true);
    ++depth;
    return true;
  }
  bool EndArray(rapidjson::SizeType) { --depth; return true; }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    atEntries = depth == 1 && std::string_view(s, n) == "entries";
    return true;
  }
};
}  // namespace

bool entriesIsList(const std::string& text) {
  EntriesCheck h;
  std::string tamed;
  rapidjson::ParseResult ok = json::readJson(text, tamed, [&](std::string_view t) {
    h = EntriesCheck{};
    rapidjson::MemoryStream ms(t.data(), t.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> is(ms);
    return rapidjson::Reader().Parse<json::kReadFlags>(is, h);
  });
  return ok && h.topIsObject && h.entriesList;
}

}  // namespace tivra
