// The granted operations, family by family, and the admission check.
#include "context/permissions.h"

#include <algorithm>
#include <utility>

namespace tivra::host {

namespace {

// Decides from a fixed table whether a call from a page may run. granted_families lists command
// names by family, and granted_commands joins them once into sorted full keys such as
// "plugin:app|version", each granted to local pages in window "main". admit finds the key by
// binary search, then needs one grant whose window pattern and locality both fit. A key outside
// the table is refused whatever the window or page.
struct Family {
  const char* name;  // the command key's family part
  std::vector<const char*> commands;
};

// Granted through the default sets of the core families and of autostart, dialog,
// notification and updater, and by name from global-shortcut and the window family.
const std::vector<Family>& granted_families() {
  // The order here is free, as the joined keys are sorted later. A command name may recur across
  // families: "is_enabled" gives separate keys for autostart, menu and window.
  static const std::vector<Family> families = {
      {"app", {"bundle_type", "framework_version", "identifier", "name", "register_listener", "remove_listener",
               "supports_multiple_windows", "version"}},
      {"autostart", {"disable", "enable", "is_enabled"}},
      {"dialog", {"message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"global-shortcut", {"is_registered", "register", "unregister"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                "set_text", "text"}},
      {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
                        "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
                        "register_action_types", "register_listener", "remove_active", "remove_listener",
                        "request_permission", "show"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory"}},
      {"resources", {"close"}},
      {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
                "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window", {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                  "hide", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
                  "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable",
                  "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible", "minimize",
                  "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "scale_factor",
                  "scene_identifier", "set_always_on_top", "set_focus", "show", "start_dragging", "theme",
                  "title"}},
  };
  return families;
}

}  // namespace

const std::vector<GrantedCommand>& granted_commands() {
  // The lambda runs once, on the first call, and the static's initialization is thread-safe, so
  // callers see only the finished, sorted table.
  static const std::vector<GrantedCommand> table = [] {
    std::vector<GrantedCommand> t;
    for (const Family& f : granted_families())
      for (const char* c : f.commands)
        t.push_back({std::string("plugin:") + f.name + "|" + c, {Grant{true, "main"}}});
    // admit's binary search compares keys in this same order; an entry out of place could be
    // missed and its command refused.
    std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    // granted once through the window family's default set and once by name
    for (auto& g : t)
      if (g.key == "plugin:window|is_always_on_top") g.grants.push_back(Grant{true, "main"});
    // The extra grant changes no key, so the order still holds.
    return t;
  }();
  return table;
}

// Walks both strings once and, on a mismatch, goes back to the latest '*' only. star is that '*'
// in the pattern and mark the text position where its run currently ends. For "ma*n" against
// "main", the '*' sets star = 2 and mark = 2; 'i' does not match 'n', so mark becomes 3, and 'n'
// then matches at the end.
bool glob_match(std::string_view p, std::string_view s) {
  size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
      ++pi;
      ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string_view::npos) {
      // Lets the '*' take one more character and tries the rest of the pattern again from there.
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Pattern left over here means the text ended too soon: "main?" does not match "main".
  return pi == p.size();
}

bool admit(std::string_view key, std::string_view window_label, bool local_page) {
  const auto& t = granted_commands();
  auto it = std::lower_bound(t.begin(), t.end(), key, [](const GrantedCommand& g, std::string_view k) {
    return std::string_view(g.key) < k;
  });
  // lower_bound gives the first key not below the wanted one, which may be a different key, so
  // equality is checked too.
  if (it == t.end() || it->key != key) return false;
  // One fitting grant is enough. The grants in the table are all local, so a page that is not
  // local is refused for every key.
  for (const Grant& g : it->grants)
    if (glob_match(g.window_pattern, window_label) && (!g.local || local_page)) return true;
  return false;
}

}  // namespace tivra::host
