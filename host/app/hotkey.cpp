// The global hot key: choices, the stored choice in "hotkey.txt", registration and toggling.
#include "app/hotkey.h"

#include "app/flags.h"
#include "app/show.h"
#include "app/text.h"

namespace tivra::host {

// Keeps one of three global shortcuts registered and remembers the choice between runs.
// HOTKEY_INDEX ties the parts together: setup fills it from the file before registering, on_hotkey
// compares presses with it, and set_hotkey changes it only once the system has accepted the new
// shortcut. The file holds the choice's name, not its index.
Shortcut hotkey_shortcut(uint8_t index) {
  uint8_t mods = index == 1 ? (kControl | kShift) : index == 2 ? kAlt : kControl;
  return Shortcut{mods, "Space"};
}

std::optional<uint8_t> hotkey_index_of(const std::string& name) {
  for (uint8_t i = 0; i < HOTKEY_CHOICES.size(); ++i)
    if (name == HOTKEY_CHOICES[i]) return i;
  return std::nullopt;
}

std::optional<std::string> hotkey_file(Application& app) {
  auto dir = app.platform.config_dir();
  if (!dir) return std::nullopt;
  return app.platform.path_join(*dir, "hotkey.txt");
}

Status hotkey_setup_step(Application& app) {
  if (auto path = hotkey_file(app)) {
    if (auto text = app.platform.fs_read_to_string(*path)) {
      // A missing file or an unknown name leaves the index as it was, which at process start is 0,
      // "ctrl+space".
      if (auto index = hotkey_index_of(trim_white_space(*text))) HOTKEY_INDEX.exchange(*index);
    }
  }
  return app.platform.hotkey_register(hotkey_shortcut(HOTKEY_INDEX.load()));
}

// Acting on the press alone keeps one keystroke from toggling the window twice.
void on_hotkey(Application& app, const Shortcut& shortcut, KeyState state) {
  if (state == KeyState::Released) return;
  if (shortcut == hotkey_shortcut(HOTKEY_INDEX.load())) toggle_main(app);
}

// The remainder keeps the index inside the three choices whatever the flag holds.
std::string get_hotkey() { return HOTKEY_CHOICES[HOTKEY_INDEX.load() % 3]; }

Status set_hotkey(Application& app, const std::string& name) {
  auto found = hotkey_index_of(name);
  if (!found) return Err{"모르는 단축키"};
  uint8_t old_index = HOTKEY_INDEX.load();
  uint8_t new_index = *found;
  (void)app.platform.hotkey_unregister_all();
  Status registered = app.platform.hotkey_register(hotkey_shortcut(new_index));
  if (!registered) {
    (void)app.platform.hotkey_register(hotkey_shortcut(old_index));
    return Err{"등록 실패: " + registered.error()};
  }
  // Reached only after a successful registration, so a refused shortcut changes neither the index
  // nor the file.
  HOTKEY_INDEX.exchange(new_index);
  // Storing is best effort: if it fails the new shortcut still works in this process and the call
  // succeeds. The directory is created first because the write may be the first one there.
  if (auto path = hotkey_file(app)) {
    auto slash = path->find_last_of('/');
    if (slash != std::string::npos) (void)app.platform.fs_create_dir_all(path->substr(0, slash));
    (void)app.platform.fs_write(*path, name);
  }
  return Ok();
}

}  // namespace tivra::host
