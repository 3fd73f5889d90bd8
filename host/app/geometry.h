// Sizing and placing window "main": the column widths, the conversions from logical lengths,
// the bottom-right placement, the size setter that checks itself, the start-up placement, the
// first-show fix-up and the window-event handler.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "app/application.h"

namespace tivra::host {

// Logical widths of the window's inner area for one and two columns.
struct ColWidths {
  double min_width, width;
};
inline constexpr ColWidths COL_WIDTHS[2] = {{340.0, 380.0}, {760.0, 840.0}};
inline constexpr double kMinInnerHeight = 480.0;
inline constexpr double kDefaultInnerWidth = 380.0, kDefaultInnerHeight = 640.0;
inline constexpr double kBottomRightMargin = 16.0;
// The on-screen test of a saved position: the window's top band and the least overlap.
inline constexpr int64_t kOnScreenTopBand = 48, kOnScreenMinOverlap = 160;

// Two columns for a count of 2, one for any other.
const ColWidths& col_widths(uint8_t cols);
// A logical length times a scale, rounded half away from zero, saturated to unsigned 32 bits
// (negative and not-a-number give 0).
uint32_t physical_length(double logical, double scale);
// The same product saturated to signed 32 bits (not-a-number gives 0).
int32_t physical_offset(double logical, double scale);

// The window's saved top-left corner and size, physical pixels; width and height at least 1.
struct SavedGeometry {
  int64_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const SavedGeometry&) const = default;
};
// Whether a saved geometry lies on one of the monitors (full rectangles): its top band within
// the monitor's height and enough of its width over the monitor.
bool on_screen(const SavedGeometry& g, const std::vector<Monitor>& monitors);

// Resizes the window for one or two columns, keeping its right edge.
Status apply_cols(Application& app, Window& window, uint8_t cols);
// Moves the window to the bottom right of the primary monitor's work area; without a size the
// window's inner size counts. No primary monitor: nothing is done.
Status place_bottom_right(Application& app, Window& window, std::optional<PhysSize> size);
// Sets the inner size and checks it, at most three attempts; never fails.
void set_inner_size_retrying(Window& window, uint32_t width, uint32_t height);
// Places window "main" at the bottom right once when a placement is pending.
void reposition_once(Application& app);

// Before the first show: the saved geometry if it is on screen, else the bottom right.
void initial_placement(Application& app);
// Half a second after the first show: saved size, columns and placement once more.
void first_show_fixup(Application& app);
// Resize, close request and focus of the application's windows.
void on_window_event(Application& app, Window& window, WindowEvent& event);

}  // namespace tivra::host
