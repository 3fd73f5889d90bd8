// The mascot kelmo in its poses, the logo mark and the page's favicon, as SVG text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tivra::ui {

// The pose names, in order: "main", "hello", "search", "message", "yay", "sleepy", "lost".
std::vector<std::string_view> kelmoPoses();

// One pose (an unknown pose draws "main") as an SVG element of class "kelmo" plus `cls`, `size`
// pixels square, view box 240 × 240, hidden from assistive technology.
std::string kelmo(std::string_view pose, int size, std::string_view cls = {});

// The logo mark: the face from 28 pixels up, the simplified three-part shape below.
std::string brandMark(int size, std::string_view cls = "logo-mark");

// A complete SVG document of the simplified mark; the page's icon link carries exactly this text.
extern const std::string FAVICON_SVG;

}  // namespace tivra::ui
