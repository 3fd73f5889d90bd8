// The outline column of the three-column layout: read off the open document's own HTML (its table
// of contents, else its section folds, else its titled panels) and drawn into the side region.
#pragma once
#include <string>
#include <string_view>

namespace tivra::ui {

// A "목록" button (data-side-list), the screen's title and one entry per table-of-contents button of
// `docHtml` (data-outline, label without trailing digits, its "nil" and "on" classes kept), or per
// section fold (data-outline = the id without "sec-"), or per panel with an h3 title (data-outline-i
// = its position among those panels); "목차 없음" when there is none. `docHtml` is HTML this
// program built; `title` is plain text.
std::string outlineHtml(std::string_view title, std::string_view docHtml);

// The selector of the panels that data-outline-i counts.
inline constexpr std::string_view OUTLINE_PANELS = "#detail .panel:has(> h3)";

}  // namespace tivra::ui
