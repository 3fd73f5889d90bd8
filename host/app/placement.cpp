// Where window "main" goes: the on-screen test of the saved geometry, the start-up placement,
// the one pending bottom-right placement and the fix-up half a second after the first show.
#include <algorithm>

#include "app/flags.h"
#include "app/geometry.h"
#include "app/window_state.h"

namespace tivra::host {

namespace {

// Saved sizes reach the window at least 100 pixels and at most the unsigned 32-bit range.
uint32_t saved_length(int64_t v) { return uint32_t(std::clamp<int64_t>(v, 100, UINT32_MAX)); }

void apply_saved_size(Window& window, const SavedGeometry& g) {
  set_inner_size_retrying(window, saved_length(g.width), saved_length(g.height));
}

}  // namespace

bool on_screen(const SavedGeometry& g, const std::vector<Monitor>& monitors) {
  // 128-bit sums: the saved numbers may be anywhere in the signed 64-bit range
  using Wide = __int128;
  for (const Monitor& m : monitors) {
    const PhysRect& r = m.full;
    Wide top = g.y, left = g.x;
    if (top < r.y) continue;
    if (top + kOnScreenTopBand > Wide(r.y) + r.height) continue;
    Wide overlap = std::min<Wide>(left + g.width, Wide(r.x) + r.width) - std::max<Wide>(left, r.x);
    if (overlap > kOnScreenMinOverlap - 1) return true;
  }
  return false;
}

void reposition_once(Application& app) {
  if (!REPOSITION_PENDING.exchange(false)) return;
  WindowPtr w = app.main_window();
  if (!w) return;
  (void)place_bottom_right(app, *w, std::nullopt);
}

void initial_placement(Application& app) {
  WindowPtr w = app.main_window();
  if (!w) return;
  std::optional<SavedGeometry> g = saved_geometry(app);
  if (g) {
    auto monitors = app.platform.monitors_available();
    bool visible = monitors && on_screen(*g, *monitors);
    apply_saved_size(*w, *g);
    OFF_SCREEN.exchange(!visible);
    if (visible) return;  // the position that the store restored stays
  } else {
    OFF_SCREEN.exchange(true);
  }
  REPOSITION_PENDING.exchange(true);
  double s = w->scale_factor().value_or(1.0);
  PhysSize size{physical_length(kDefaultInnerWidth, s), physical_length(kDefaultInnerHeight, s)};
  (void)place_bottom_right(app, *w, size);
}

void first_show_fixup(Application& app) {
  app.platform.sleep_ms(500);
  WindowPtr w = app.main_window();
  if (!w) return;
  if (auto g = saved_geometry(app)) apply_saved_size(*w, *g);
  if (uint8_t cols = COLS.load(); cols != 0) (void)apply_cols(app, *w, cols);
  if (OFF_SCREEN.load()) {
    REPOSITION_PENDING.exchange(true);
    reposition_once(app);
  }
}

}  // namespace tivra::host
