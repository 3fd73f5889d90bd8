// The band at the foot of a card, set or drug screen and the entry row at the top of the search results.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivra::ui::aichat {

// aiBandHtml: the band's button; with a known count "오늘 " left "/" limit.
std::string aiBandHtml(std::optional<int> remaining, int limit);
// aiEntryHtml: the search entry row for a question-like query.
std::string aiEntryHtml(std::string_view query, bool selected);

}  // namespace tivra::ui::aichat
