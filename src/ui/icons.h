// The line icons every screen draws: inline SVG text in a 24 × 24 box, stroked in the current text
// colour, hidden from assistive technology.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tivra::ui {

// The SVG element of the named icon at `size` pixels (0: the icon's own default size); `filled`
// fills the star and the pin's head. An unknown name gives an empty text.
std::string icon(std::string_view name, int size = 0, bool filled = false);

// Every name the icon table holds, in table order.
std::vector<std::string_view> iconNames();

}  // namespace tivra::ui
