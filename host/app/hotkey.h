// The global hot key: the three fixed choices, the file "hotkey.txt" that keeps the choice,
// the hot-key step of setup, the key handler and the effect of get_hotkey and set_hotkey.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "app/application.h"

namespace tivra::host {

inline constexpr std::array<const char*, 3> HOTKEY_CHOICES = {"ctrl+space", "ctrl+shift+space", "alt+space"};

// The shortcut of a choice: 1 Control+Shift, 2 Alt, anything else Control; always Space.
Shortcut hotkey_shortcut(uint8_t index);
// Index of a name, compared byte for byte; none for any other text.
std::optional<uint8_t> hotkey_index_of(const std::string& name);
// The path of "hotkey.txt" in the configuration directory; none when that cannot be resolved.
std::optional<std::string> hotkey_file(Application& app);

// Reads the stored choice into HOTKEY_INDEX and registers its shortcut; the registration's
// error when the system refuses it.
Status hotkey_setup_step(Application& app);
// Called by the hot-key service for each press and release of a registered shortcut.
void on_hotkey(Application& app, const Shortcut& shortcut, KeyState state);
// The effect of get_hotkey: the name of the registered choice.
std::string get_hotkey();
// The effect of set_hotkey: registers and stores the named choice, or fails with
// "모르는 단축키" / "등록 실패: " + the service's text, leaving the old shortcut registered.
Status set_hotkey(Application& app, const std::string& name);

}  // namespace tivra::host
