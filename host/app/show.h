// Showing and hiding window "main": the show with its shown event and clip rule, the toggle
// shared by the hot key and the tray, saving the geometry, and the second launch's callback.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"

namespace tivra::host {

// The clipboard text that a show sends: trimmed, 1 to 40 code points, no inner line break.
std::optional<std::string> clip_rule(const std::string& clipboard_text);
// The payload of the shown event: {"hotkey":..,"clip":..}.
std::string shown_payload(bool from_hotkey, const std::optional<std::string>& clip);

void show_main(Application& app, bool from_hotkey);
void toggle_main(Application& app);
void save_main_state(Application& app);
void on_second_instance(Application& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace tivra::host
