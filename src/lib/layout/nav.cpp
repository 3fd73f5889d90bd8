// Reading and writing the compact layout's history entries.
#include "lib/layout/nav.h"

#include <cmath>

#include "lib/data/json.h"
#include "lib/text/jstrim.h"

namespace tivra {

// Converts history entries of the compact layout to and from JSON and compares the screens they
// show. Reading rejects records without this application's marker fields but repairs bad values in
// the others, so a damaged entry still opens a screen.
NavEntry navHome() { return {}; }

std::optional<NavEntry> readNavEntry(std::string_view text) {
  rapidjson::Document d;
  if (!json::parse(text, d) || !d.IsObject()) return std::nullopt;
  auto er = json::num(d, "er");
  auto depth = json::num(d, "d");
  auto s = json::str(d, "s");
  if (er != std::optional<double>(1) || !depth || !s) return std::nullopt;
  NavEntry e;
  // The range is tested before the cast because converting an out-of-range double to int is
  // undefined; -3 or 2e6 becomes 0.
  e.d = *depth >= 0 && *depth < 1e6 ? static_cast<int>(*depth) : 0;
  e.s = *s == "list" || *s == "item" ? *s : "home";
  e.q = json::str(d, "q").value_or("");
  e.kind = json::str(d, "kind").value_or("");
  e.id = json::str(d, "id").value_or("");
  e.back = json::str(d, "back").value_or("");
  auto y = json::num(d, "y");
  e.y = y && *y >= 0 && *y < 1e7 ? static_cast<int>(std::lround(*y)) : 0;
  return e;
}

std::string navJson(const NavEntry& e) {
  std::string j = "{\"er\":1,\"d\":" + std::to_string(e.d) + ",\"s\":" + json::quote(e.s);
  // Fields of other screens are left out, and readNavEntry gives them back as empty strings.
  if (e.s == "list") j += ",\"q\":" + json::quote(e.q);
  if (e.s == "item") j += ",\"kind\":" + json::quote(e.kind) + ",\"id\":" + json::quote(e.id) + ",\"back\":" + json::quote(e.back);
  return j + ",\"y\":" + std::to_string(e.y) + "}";
}

bool sameScreen(const NavEntry& a, const NavEntry& b) {
  if (a.s != b.s) return false;
  // Depth, scroll position and back label take no part in the comparison.
  if (a.s == "list") return jsTrim(a.q) == jsTrim(b.q);
  if (a.s == "item") return a.kind == b.kind && a.id == b.id;
  return true;
}

}  // namespace tivra
