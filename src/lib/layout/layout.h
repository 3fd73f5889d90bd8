// layout/: the page's layout from its width and pointer, the window width it wants, and the
// compact layout's history entries.
// The wanted columns, the stored width and text-size preferences, and the popup's resize steps.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

inline constexpr double PHONE_MAX = 640;
inline constexpr double WIDE_MIN = 1024;
inline constexpr double WIDE3_MIN = 1280;
inline constexpr double FRAME_WIDEN_MIN = 1100;
inline constexpr std::string_view COLS_KEY = "omsel.cols.v1";
inline constexpr std::string_view LAYOUT_KEY = "omsel.layout.v1";
inline constexpr std::string_view TEXT_KEY = "omsel.text.v1";
// Present once the add-to-home-screen line was shown on this device (the time it was shown).
inline constexpr std::string_view A2HS_KEY = "tivra.a2hs";

// 1 unless the wide shape is chosen, else the column preference.
int wantCols(int pref, bool wide);
// "1" gives 1, anything else (absent included) 2.
int parseCols(const std::optional<std::string>& stored);
// {"ref": "s"|"m"|"l"}; anything else "m".
std::string parseText(const std::optional<std::string>& stored);
std::string textJson(std::string_view ref);
// The zoom factor of a text size: 0.92, 1 or 1.08.
double textZoom(std::string_view ref);

// One step of resizing a browser popup: its new outer width or left edge.
struct PopupStep {
  std::string what;  // "move" or "size"
  double value = 0;
  bool operator==(const PopupStep&) const = default;
};
struct PopupBox {
  double innerWidth = 0, outerWidth = 0, left = 0;  // the window
  double availLeft = 0, availWidth = 0;             // the screen's available area
};
// The steps that make the inner width 840 (2 columns) or 420 (1) with the right edge kept inside the
// screen; none for a difference below 4 pixels. Growing moves first, shrinking resizes first.
std::vector<PopupStep> popupSteps(int cols, const PopupBox& b);

}  // namespace tivra
