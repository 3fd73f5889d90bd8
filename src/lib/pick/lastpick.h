// The remembered last product choice per drug: kept only for drugs of several strengths, at most
// 300 drugs, oldest dropped first; read back from storage tolerantly.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "lib/data/records.h"

namespace tivra {

inline constexpr size_t LAST_PICK_MAX = 300;

// Drug id -> the chosen product's item_seq (or name), oldest first.
using LastPick = std::vector<std::pair<std::string, std::string>>;

// "ml:{mg_per_ml}", "u:{units_per_ml}", "g:{mg_per_g}", "mg:{unit_mg}"; absent without a strength.
std::optional<std::string> concKey(const Product& p);
// The drug's products have at least two different strength keys.
bool multiConc(const Drug& drug);
// The map with the drug's choice moved to the end; absent when nothing changes (no drug or code,
// one strength only, no product with that code or name, or already remembered).
std::optional<LastPick> rememberPick(const LastPick& map, const Drug* drug, std::string_view seq);
// The stored value as a map: valid keys and non-blank texts only, the last 300, values trimmed.
LastPick cleanLastPick(const rapidjson::Value* raw);

}  // namespace tivra
