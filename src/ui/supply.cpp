// Domestic-supply tags of card lines and the supply lines of a card answer.
#include "ui/supply.h"

#include "ui/html.h"

namespace tivra::ui {

namespace {
// Turns supply records into tags and lines for card text. All three public functions find the
// items of a text with supplyItemsIn and judge them with supplyMark. The `seen` set links two of
// them: an ingredient recorded by noteExplained still gets its tag from ksLineHtml, but no
// alternative line.
bool has(std::string_view s, std::string_view x) { return s.find(x) != std::string_view::npos; }

std::string tagHtml(const SupplyItem& it, const SupplyMark& m) {
  const std::string& title = it.route ? *it.route : it.source;
  return "<span class=\"tag t-supply\" title=\"" + esc(title) + "\">" + esc(m.label) + "</span>";
}
}  // namespace

std::string ksLineHtml(const std::string& line, const std::vector<SupplyItem>& items, std::set<std::string>& seen) {
  std::string h = esc(line);
  // The test runs on the raw line and returns before any lookup, so `seen` is left unchanged.
  if (has(line, "국내 허가품") || has(line, "없으면 →")) return h;
  std::string alts;
  for (const SupplyItem* it : supplyItemsIn(line, items)) {
    SupplyMark m = supplyMark(*it);
    if (m.kind.empty()) continue;
    h += " " + tagHtml(*it, m);
    // Inserting at once also covers one line holding two items of the same ingredient: both get
    // tags, and the alternative appears once.
    if (m.needAlt && it->alt && !seen.count(it->ingredient)) {
      alts += "<br><small class=\"supply-alt\">" + esc(*it->alt) + "</small>";
      seen.insert(it->ingredient);
    }
  }
  // Alternatives are gathered apart so that all tags stay on the line itself and the small lines
  // follow.
  return h + alts;
}

std::string supplyAnswerHtml(std::string_view text, const std::vector<SupplyItem>& items) {
  std::string h;
  for (const SupplyItem* it : supplyItemsIn(text, items)) {
    SupplyMark m = supplyMark(*it);
    if (m.kind.empty()) continue;
    h += "<p class=\"supply-line\">" + tagHtml(*it, m);
    if (it->alt) {
      h += " " + esc(*it->alt);
      if (it->route) h += "<small> · " + esc(*it->route) + "</small>";
    } else if (it->route) {
      h += " " + esc(*it->route);
    }
    h += "</p>";
  }
  return h;
}

void noteExplained(std::string_view text, const std::vector<SupplyItem>& items, std::set<std::string>& seen) {
  for (const SupplyItem* it : supplyItemsIn(text, items))
    if (supplyMark(*it).needAlt) seen.insert(it->ingredient);
}

}  // namespace tivra::ui
