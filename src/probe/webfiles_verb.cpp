// Verb "webfiles" {"out": DIR, "parts": N}: writes the web site's data files made from the data
// folder (see web_files.h) into DIR: core.json and labels-1.json ... labels-N.json (none without a
// label file); answers the core file's size in bytes and the label files' names.
#include <fstream>
#include <stdexcept>

#include "lib/data/json.h"
#include "lib/data/web_files.h"
#include "probe/data.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {
void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error(path + ": not written");
}

Verb webfiles("webfiles", [](Context& ctx, const rapidjson::Value& arg) {
  auto out = json::str(arg, "out");
  if (!out || out->empty()) throw std::runtime_error("webfiles: no \"out\" folder");
  auto parts = json::integer(arg, "parts").value_or(2);
  if (parts < 1 || parts > 16) throw std::runtime_error("webfiles: \"parts\" is 1 to 16");
  WebFiles w = webFiles(readDataDir(ctx.dataDir), static_cast<size_t>(parts));
  if (!w.ok()) throw std::runtime_error(w.error);
  write(*out + "/core.json", w.core);
  std::string names = "[";
  for (size_t i = 0; i < w.labelParts.size(); ++i) {
    std::string name = "labels-" + std::to_string(i + 1) + ".json";
    write(*out + "/" + name, w.labelParts[i]);
    names += (i ? "," : "") + json::quote(name);
  }
  return "{\"core\":" + std::to_string(w.core.size()) + ",\"labels\":" + names + "]}";
});
}  // namespace
}  // namespace tivra::probe
