// The permission table: which framework and service operations the page in window "main"
// may call, and the admission check for a call from a page.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tivra::host {

struct Grant {
  bool local = true;               // the application's own embedded pages only
  std::string window_pattern;      // glob over window labels
};
struct GrantedCommand {
  std::string key;                 // "plugin:window|hide"
  std::vector<Grant> grants;
};

// The granted half of the table, sorted by key.
const std::vector<GrantedCommand>& granted_commands();
// Whether a call of key from a window with this label, made by a local page, is admitted.
bool admit(std::string_view key, std::string_view window_label, bool local_page);
// Glob match with '*' (any run) and '?' (one character).
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace tivra::host
