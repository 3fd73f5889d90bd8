// The plain first screen shown until the application controller exists.
#include "app/startscreen.h"

#include <utility>
#include <vector>

namespace tivra {

std::string startScreenHtml(const AppData& d) {
  size_t products = 0, regimens = 0;
  for (const Drug& drug : d.drugs) {
    products += drug.products.size();
    regimens += drug.regimens.size();
  }
  const std::vector<std::pair<const char*, size_t>> counts = {
      {"drugs", d.drugs.size()},     {"regimens", regimens}, {"products", products},
      {"sets", d.sets.size()},       {"cards", d.cards.size()}, {"sources", d.sources.size()},
      {"supplies", d.supplies ? d.supplies->items.size() : 0},
  };
  std::string html =
      "<div class=\"start\"><input id=\"q\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\""
      " aria-label=\"검색\"><ul class=\"start-counts\">";
  for (const auto& [name, n] : counts)
    html += "<li data-count=\"" + std::string(name) + "\">" + name + " <b>" + std::to_string(n) + "</b></li>";
  html += "</ul></div>";
  return html;
}

}  // namespace tivra
