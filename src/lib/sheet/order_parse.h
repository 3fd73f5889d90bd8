// A typed order ("미다졸람 0.1 mg/kg IV 18kg"): drug, dose, unit, per-kg mark, route and weight,
// and the sheet row that computes it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/sheet/schema.h"
#include "lib/sheet/prep.h"

namespace tivra {

struct Order {
  std::string drugText;
  double dose = 0;
  std::string unit;  // "mg", "mcg", "g", "단위"
  bool perKg = false;
  OptText route;     // "IN", "IM", "IO", "IV", "PO", "피하"
  OptNum weightKg;
  bool operator==(const Order&) const = default;
};

std::optional<Order> parseOrder(std::string_view text);

using AliasList = std::vector<std::pair<std::string, std::string>>;
// rows: the rows that fit the patient. A copy with the asked route when no row has that route.
std::optional<Row> rowForOrder(const Order& order, const std::vector<const Row*>& rows,
                               const ProductMap& products, const AliasList& aliases);
PrepOrder orderOption(const Order& order);

}  // namespace tivra
