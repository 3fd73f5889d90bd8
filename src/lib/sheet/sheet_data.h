// Reader of the situation-sheet bundle (data/v2.json): packs of rows, sheet products, growth table.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/appdata.h"
#include "lib/sheet/schema.h"

namespace tivra {

struct V2Data {
  std::vector<Pack> packs;
  std::vector<SheetProduct> products;
  std::optional<GrowthTable> growth;

  // Every row of every pack, in pack order and then row order (the display order of the sheets).
  std::vector<const Row*> rows() const;
  const Row* row(const std::string& id) const;
  // Product id -> product.
  std::map<std::string, const SheetProduct*> productMap() const;
};

// nullopt when the text is not a JSON object; rows without an id and items of the wrong type are skipped.
std::optional<V2Data> readV2(std::string_view text);
// The rows and products holding an impossible dose or concentration, as the loader lists them
// (record "row:<id>" or "product:<id>", part the row's item or the product's name).
std::vector<DataCheck> sheetChecks(const V2Data& d);
// The same over the bundle's situation-sheet member (none without one).
std::vector<DataCheck> sheetChecks(const AppData& d);

}  // namespace tivra
