// Small formatting functions shared by the controller's screens: row tag words, milligram amounts,
// dates, per-kilogram units, salt words and the always-on-top title.
#pragma once
#include <string>
#include <string_view>

namespace tivra::appfmt {

std::string trim(double n);    // rounded to 3 decimals, shortest text
double round2(double n);       // rounded to 2 decimals
std::string fmtMg(double mg);  // "1.5 g", "500 mg", "250 mcg"
std::string fmtDate(std::string_view s);  // "YYYYMMDD" -> "YYYY-MM-DD"; other text as is; "" -> "—"
std::string kindLabel(std::string_view kind);
std::string perKgUnit(std::string_view unit);
std::string rangeBreak(std::string_view s);  // escaped, with a break opportunity after every "~"
std::string saltShort(std::string_view s);
std::string onTopTitle(bool on);

}  // namespace tivra::appfmt
