// krsupply/: whether an ingredient named in a card or drug text is licensed and available in Korea
// (kr_supply.json), and the mark a line shows for it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

struct SupplyItem {
  std::string ingredient;
  std::vector<std::string> match;
  std::string status;  // "licensed", "unlicensed" or "unknown"
  std::optional<std::string> note, alt, route;
  std::string source;
};
struct KrSupplyFile {
  std::string updated;
  std::vector<SupplyItem> items;
};
// None when the text is not a JSON object; items without an ingredient or a spelling are skipped.
std::optional<KrSupplyFile> readKrSupplyFile(std::string_view text);

// The items with a `match` spelling found in the line (plain substring, case as written), in order.
std::vector<const SupplyItem*> supplyItemsIn(std::string_view line, const std::vector<SupplyItem>& items);

struct SupplyMark {
  std::string kind;  // "unlicensed", "check" or "" (none)
  std::string label;
  bool needAlt = false;  // the caller shows the item's alt line, else its route
};
SupplyMark supplyMark(const SupplyItem& item);

}  // namespace tivra
