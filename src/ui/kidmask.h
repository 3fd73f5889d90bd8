// The adult amounts of a card line hidden for a child: the fixed amounts with the volumes and
// counts that come with them, and the line drawn with each hidden piece as "(성인 숫자 가림)".
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lib/childview/childview.h"

namespace tivra::ui {

std::vector<MaskPiece> maskAdultLine(std::string_view line);
// HTML of the line with its masked pieces replaced by the titled mark.
std::string maskedLineHtml(std::string_view line);

}  // namespace tivra::ui
