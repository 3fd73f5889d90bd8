// prefs/: the device preferences.
// The device preferences ("omsel.prefs.v1"): read back cleaned, written whole. Storage failures
// fall back to the defaults; the preferences then live only as long as the page.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lib/env/env.h"
#include "lib/pick/lastpick.h"

namespace tivra {

inline constexpr std::string_view PREFS_KEY = "omsel.prefs.v1";

struct Prefs {
  std::string theme = "system";  // "system", "light" or "dark"
  std::vector<std::string> recent;
  bool alwaysOnTop = true;
  std::vector<std::string> mine;
  bool clipSearch = false;
  std::string agreed;  // "YYYY-MM-DD" or empty; carried through saves
  LastPick lastPick;
};

// Removes the dead keys, reads and cleans the record; a record that held other fields is saved
// back cleaned at once.
Prefs loadPrefs(Storage& storage);
void savePrefs(Storage& storage, const Prefs& p);
std::string cleanAgreed(std::string_view raw);
std::string prefsJson(const Prefs& p);

}  // namespace tivra
