// The tray icon with its menu.
#include "app/tray.h"

#include "app/show.h"

namespace tivra::host {

// Puts an icon with a menu in the tray and turns its events into toggling the main window or
// exiting. The picture follows the primary monitor's scale. The menu items are created first, then
// the menu, then the icon that takes it over. Both callbacks hold the application's address, so it
// must outlive the icon.
uint32_t tray_icon_side(double s) {
  // each test is "at least": a scale that is not a number fails them all
  if (s >= 2.75) return 48;
  if (s >= 1.75) return 32;
  // The tests must run from the largest down. A scale of 1.5 fails 2.75 and 1.75 and passes here,
  // giving 24, which is 16 × 1.5.
  if (s >= 1.375) return 24;
  if (s >= 1.125) return 20;
  return 16;
}

RgbaImage tray_icon_for_scale(Application& app) {
  uint32_t side = 16;
  if (auto primary = app.platform.monitor_primary(); primary && *primary) side = tray_icon_side((*primary)->scale);
  for (const TrayPicture& pic : TRAY_ICONS) {
    if (pic.side != side) continue;
    // Copies four bytes per pixel, 2304 for side 24, so the image does not point into the table.
    return RgbaImage{std::vector<uint8_t>(pic.rgba, pic.rgba + size_t(side) * side * 4), side, side};
  }
  return RgbaImage{};
}

Status build_tray(Application& app) {
  Platform& p = app.platform;
  auto show = p.menu_item_new("show", kTrayShowLabel, true, std::nullopt);
  if (!show) return Err{show.error()};
  auto quit = p.menu_item_new("quit", kTrayQuitLabel, true, std::nullopt);
  if (!quit) return Err{quit.error()};
  auto separator = p.menu_separator();
  if (!separator) return Err{separator.error()};
  auto menu = p.menu_new_with_items({*show, *separator, *quit});
  if (!menu) return Err{menu.error()};
  TrayConfig cfg;
  cfg.id = kTrayId;
  cfg.icon = tray_icon_for_scale(app);
  cfg.tooltip = kTrayTooltip;
  cfg.menu = std::move(*menu);
  // A left click already toggles the window in on_tray_icon, so it must not open the menu as well.
  cfg.menu_on_left_click = false;
  Application* handle = &app;
  cfg.on_menu = [handle](const std::string& id) { on_tray_menu(*handle, id); };
  cfg.on_icon = [handle](const TrayEvent& e) { on_tray_icon(*handle, e); };
  return p.tray_build(std::move(cfg));
}

void on_tray_menu(Application& app, const std::string& item_id) {
  if (item_id == "show") toggle_main(app);
  else if (item_id == "quit") app.platform.app_exit(0);
}

void on_tray_icon(Application& app, const TrayEvent& e) {
  // Acting on the release alone makes one click one toggle; taking the press too would toggle
  // twice.
  if (e.kind == TrayEventKind::Click && e.button == MouseButton::Left && e.state == ButtonState::Up) toggle_main(app);
}

}  // namespace tivra::host
