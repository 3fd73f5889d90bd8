// The plain first screen shown until the application controller exists.
#include "app/startscreen.h"

#include <rapidjson/document.h>

#include "lib/json.h"

namespace tivra {

namespace {
// Members counted in records; every other non-null member is an optional file that was loaded.
constexpr const char* kCounted[] = {"drugs", "regimens", "products", "sets", "set_items", "set_flags",
                                    "cards", "weight_doses", "sources", "supplies"};
}  // namespace

std::string startScreenHtml(const AppData& d) {
  rapidjson::Document counts;
  json::parse(appDataCountsJson(d), counts);
  std::string html =
      "<div class=\"start\"><input id=\"q\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\""
      " aria-label=\"검색\"><ul class=\"start-counts\">";
  for (const char* key : kCounted)
    if (auto n = json::integer(counts, key))
      html += "<li data-count=\"" + std::string(key) + "\">" + key + " <b>" + std::to_string(*n) + "</b></li>";
  html += "</ul><p class=\"start-files\">";
  bool first = true;
  for (auto& m : counts.GetObject()) {
    std::string key = m.name.GetString();
    bool counted = false;
    for (const char* k : kCounted) counted = counted || key == k;
    if (counted || !m.value.IsNumber()) continue;
    html += (first ? "" : " ") + std::string("<span data-file=\"") + key + "\">" + key + "</span>";
    first = false;
  }
  html += "</p></div>";
  return html;
}

}  // namespace tivra
