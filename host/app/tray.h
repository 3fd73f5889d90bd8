// The tray icon with its menu: the fixed texts, the picture chosen by the primary monitor's
// scale, and the handlers of the menu and of the icon.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "app/application.h"

namespace tivra::host {

inline constexpr const char* kTrayId = "main";
inline constexpr const char* kTrayShowLabel = "열기 / 숨기기  (Ctrl+Space)";
inline constexpr const char* kTrayQuitLabel = "종료";
inline constexpr const char* kTrayTooltip = "티브라 — Ctrl+Space";

// One embedded picture: straight-alpha RGBA rows from the top, side × side pixels.
struct TrayPicture {
  uint32_t side;
  const uint8_t* rgba;
};
// The five pictures, 16, 20, 24, 32 and 48 pixels (drawn at build time).
extern const std::array<TrayPicture, 5> TRAY_ICONS;

// The side of the picture for a scale factor: 48 from 2.75, 32 from 1.75, 24 from 1.375,
// 20 from 1.125, else (and for not-a-number) 16.
uint32_t tray_icon_side(double scale);
// The picture for the primary monitor's scale; 16 pixels when there is none or the query fails.
RgbaImage tray_icon_for_scale(Application& app);

// Builds the menu and the tray icon; the first failure is returned.
Status build_tray(Application& app);
void on_tray_menu(Application& app, const std::string& item_id);
void on_tray_icon(Application& app, const TrayEvent& event);

}  // namespace tivra::host
