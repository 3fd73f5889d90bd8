// Brand rows: the other brands of the shown product's exact concentration, as buttons that switch
// to them (switching changes no amount), and their short names.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/records.h"

namespace tivra::ui {

inline constexpr const char* BRAND_ROW_TITLE = "같은 농도 · 보험 · 먼저 허가된 순 (사용량 순위 아님) — 누르면 그 제품으로";

// The short name without the parenthesised tail, trailing strengths and form words.
std::string brandShortName(const Product& p, std::string_view ingredientKo = {});
// Short names of a row's products, each prefixed with its maker's short name where two are equal.
std::vector<std::string> brandNames(const std::vector<const Product*>& top, std::string_view ingredientKo);
// top: the shown product first, then the others; more: the further brands not listed.
std::string brandRowHtml(const std::string& drugId, const std::vector<const Product*>& top, size_t more,
                         std::string_view ingredientKo);
// "같은 {qty} —" and the other products as buttons, after a prescription line.
std::string sameRowHtml(const std::string& drugId, const std::vector<const Product*>& top, size_t more,
                        const std::string& qty, std::string_view ingredientKo);

}  // namespace tivra::ui
