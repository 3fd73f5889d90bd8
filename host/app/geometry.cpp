// Window geometry arithmetic: physical lengths from logical constants, the column switch that
// keeps the right edge, the bottom-right placement and the self-checking size setter.
#include "app/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tivra::host {

namespace {

// Turns logical sizes into physical ones and uses them to resize or move a window. apply_cols gets
// its target width from col_widths and physical_length and then both moves and resizes, while
// place_bottom_right only moves. Positions are summed in 64 bits and narrowed here at the end, so
// extreme coordinates saturate instead of wrapping.
int32_t clamp_i32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

const ColWidths& col_widths(uint8_t cols) { return COL_WIDTHS[cols == 2 ? 1 : 0]; }

uint32_t physical_length(double logical, double scale) {
  double v = std::round(logical * scale);  // halves away from zero
  if (!(v > 0)) return 0;                  // negative, zero and not-a-number
  // The limit is tested before the cast, because converting a double outside the target range is
  // undefined. An ordinary case: 380 at scale 1.25 gives 475.
  if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return uint32_t(v);
}

int32_t physical_offset(double logical, double scale) {
  double v = std::round(logical * scale);
  // Not-a-number would fail both range tests below and reach the cast, so it is taken out first.
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  return int32_t(v);
}

Status apply_cols(Application&, Window& window, uint8_t cols) {
  const ColWidths& layout = col_widths(cols);
  auto scale = window.scale_factor();
  if (!scale) return Err{scale.error()};
  (void)window.set_min_size(layout.min_width, kMinInnerHeight);
  uint32_t target = physical_length(layout.width, *scale);
  auto inner = window.inner_size();
  if (!inner) return Err{inner.error()};
  // With the width already right the window is not moved either; only the minimum size has been
  // set by then.
  if (target == inner->width) return Ok();
  int64_t delta = int64_t(target) - int64_t(inner->width);
  auto pos = window.outer_position();
  if (!pos) return Err{pos.error()};
  auto outer = window.outer_size();
  if (!outer) return Err{outer.error()};
  auto monitor = window.current_monitor();
  if (!monitor) return Err{monitor.error()};
  // Going from 380 to 840 pixels makes delta 460: a window at x 1500 moves to 1040, and its right
  // edge stays at 1880.
  int64_t x = int64_t(pos->x) - delta;
  if (*monitor) {
    const PhysRect& wa = (*monitor)->work;
    int64_t right = int64_t(wa.x) + int64_t(wa.width);
    // a window that had passed the work area's right edge ends on it
    if (int64_t(pos->x) + int64_t(outer->width) > right) x = right - int64_t(outer->width) - delta;
    // The left edge wins when both cannot fit. Without a current monitor neither limit applies.
    x = std::max<int64_t>(x, wa.x);
  }
  PhysPos to{clamp_i32(x), pos->y};
  // A growing window moves left before it widens, and a shrinking one narrows before it moves
  // right, so it does not stick out past its right edge between the two steps.
  if (delta > 0) {
    (void)window.set_position(to);
    set_inner_size_retrying(window, target, inner->height);
  } else {
    set_inner_size_retrying(window, target, inner->height);
    (void)window.set_position(to);
  }
  return Ok();
}

Status place_bottom_right(Application& app, Window& window, std::optional<PhysSize> size) {
  auto primary = app.platform.monitor_primary();
  if (!primary) return Err{primary.error()};
  if (!*primary) return Ok();
  const Monitor& m = **primary;
  const PhysRect& wa = m.work;
  int64_t margin = physical_offset(kBottomRightMargin, m.scale);
  auto outer = window.outer_size();
  if (!outer) return Err{outer.error()};
  if (!size) {
    auto inner = window.inner_size();
    if (!inner) return Err{inner.error()};
    size = *inner;
  }
  int64_t w = size->width, h = size->height;
  // The given size may exceed the current outer size, hence the floor of 0. With an outer width of
  // 396 and w 380 the border is 7; on a work area from 0 to 1920 with margin 16, x becomes 1920 -
  // 396 - 7 - 2 = 1515.
  int64_t border = std::max<int64_t>(0, (int64_t(outer->width) - w - 2) / 2);
  int64_t x = int64_t(wa.x) + int64_t(wa.width) - (w + margin) - border - 2;
  int64_t y = int64_t(wa.y) + int64_t(wa.height) - (h + margin) - 2;
  // In a work area too small for the window, its top left corner is kept visible rather than the
  // bottom right.
  x = std::max<int64_t>(x, wa.x);
  y = std::max<int64_t>(y, wa.y);
  return window.set_position(PhysPos{clamp_i32(x), clamp_i32(y)});
}

// The size is read before each set, so a window that already fits is left alone, and the result of
// the third set is not read back. An unreadable size ends the loop.
void set_inner_size_retrying(Window& window, uint32_t width, uint32_t height) {
  PhysSize want{width, height};
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto now = window.inner_size();
    if (!now || *now == want) return;
    (void)window.set_inner_size(want);
  }
}

}  // namespace tivra::host
