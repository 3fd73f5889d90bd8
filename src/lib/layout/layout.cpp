// The wanted columns, the stored preferences and the popup's resize steps.
#include "lib/layout/layout.h"

#include <algorithm>
#include <cmath>

#include "lib/data/json.h"

namespace tivra {

// Turns stored preference texts into a column count and a text size, with defaults for absent or
// unusable values, and computes how a popup must move and resize to suit the column count.
int wantCols(int pref, bool wide) { return wide ? pref : 1; }

int parseCols(const std::optional<std::string>& stored) { return stored == std::optional<std::string>("1") ? 1 : 2; }

std::string parseText(const std::optional<std::string>& stored) {
  if (!stored) return "m";
  rapidjson::Document d;
  if (!json::parse(*stored, d) || !d.IsObject()) return "m";
  auto r = json::str(d, "ref");
  return r == std::optional<std::string>("s") || r == std::optional<std::string>("l") ? *r : "m";
}

std::string textJson(std::string_view ref) { return "{\"ref\":" + json::quote(ref) + "}"; }

double textZoom(std::string_view ref) { return ref == "s" ? 0.92 : ref == "l" ? 1.08 : 1; }

std::vector<PopupStep> popupSteps(int cols, const PopupBox& b) {
  double target = cols == 2 ? 840 : 420;
  double d = target - b.innerWidth;
  if (std::abs(d) < 4) return {};
  // Adding the same d to the outer width preserves the frame's thickness, and subtracting it from
  // left holds the right edge still. With inner 420, outer 436, left 1000 and two columns, d is
  // 420, width 856 and left 580; the right edge stays at 1436.
  double width = b.outerWidth + d;
  double left = b.left - d;
  // The right edge within the available area, then the left edge.
  left = std::min(left, b.availLeft + b.availWidth - width);
  // Applied last, so a window wider than the available area starts at its left edge.
  left = std::max(left, b.availLeft);
  PopupStep move{"move", left}, size{"size", width};
  if (d > 0) return {move, size};
  return {size, move};
}

}  // namespace tivra
