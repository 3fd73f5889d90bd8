// One browser-history entry of the compact layout: reading it back, writing it, and whether two
// entries show the same screen.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivra {

struct NavEntry {
  int d = 0;                // depth: 0 for the first entry of the page
  std::string s = "home";   // "home", "list" or "item"
  std::string q;            // the query (list entries)
  std::string kind, id;     // the open screen (item entries)
  std::string back;         // the label of the screen it was opened from (item entries)
  int y = 0;                // the window's scroll position
};

// The first entry of the page.
NavEntry navHome();
// An entry of this application: a record with "er" 1, a numeric "d" and a text "s"; none otherwise.
std::optional<NavEntry> readNavEntry(std::string_view json);
std::string navJson(const NavEntry& e);
// Lists with the same trimmed query, items with the same kind and id, otherwise the same screen.
bool sameScreen(const NavEntry& a, const NavEntry& b);

}  // namespace tivra
