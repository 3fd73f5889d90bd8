// The device preferences: defaults, cleaning on load, rewriting without unknown fields, failures.
#include "lib/prefs/store.h"

#include <gtest/gtest.h>

#include "app/memory_env.h"

namespace tivra {
namespace {

// An entry that is not a JSON object, such as the array or the bare number 7, is treated like
// broken text: the load gives defaults and does not fail.
TEST(Store, AbsentOrBrokenGivesTheDefaults) {
  for (const char* stored : {"", "{not json", "[1,2]", "7"}) {
    MemoryStorage s;
    // An empty entry skips the write, so that round loads from a storage without the key.
    if (*stored) s.values["omsel.prefs.v1"] = stored;
    Prefs p = loadPrefs(s);
    EXPECT_EQ(p.theme, "system") << stored;
    EXPECT_TRUE(p.alwaysOnTop);
    EXPECT_FALSE(p.clipSearch);
    EXPECT_TRUE(p.recent.empty());
  }
}

TEST(Store, CleansEachField) {
  MemoryStorage s;
  s.values["tivra.hosp.prompt.v1"] = "1";
  const std::string stored =
      R"({"theme":"blue","recent":["1","2",3,"4","5","6","7","8","9","10","11","12"],"alwaysOnTop":"no",)"
      R"("clipSearch":1,"agreed":"2026-1-01","mine":["a"]})";
  s.values["omsel.prefs.v1"] = stored;
  Prefs p = loadPrefs(s);
  EXPECT_EQ(p.theme, "system");
  // The number 3 is dropped because it is not a string, then the list is cut to its first eight:
  // 1, 2, 4 to 9 stay and 10, 11, 12 go.
  EXPECT_EQ(p.recent, (std::vector<std::string>{"1", "2", "4", "5", "6", "7", "8", "9"}));
  // "no" and 1 are not booleans, so both fields fall back to their defaults, true and false.
  EXPECT_TRUE(p.alwaysOnTop);
  EXPECT_FALSE(p.clipSearch);
  EXPECT_EQ(p.agreed, "");
  EXPECT_EQ(p.mine, (std::vector<std::string>{"a"}));
  // Loading also deletes this separate key from the storage.
  EXPECT_EQ(s.values.count("tivra.hosp.prompt.v1"), 0u);
  // Only known fields: nothing written back.
  EXPECT_EQ(s.values["omsel.prefs.v1"], stored);

  s.values["omsel.prefs.v1"] = R"({"theme":"dark","clipSearch":true,"agreed":"2026-01-05","oldFeature":1})";
  p = loadPrefs(s);
  EXPECT_EQ(p.theme, "dark");
  EXPECT_TRUE(p.clipSearch);
  EXPECT_EQ(p.agreed, "2026-01-05");
  // The unknown field is what causes a write-back here; the known fields survive it.
  EXPECT_EQ(s.values["omsel.prefs.v1"].find("oldFeature"), std::string::npos);
  EXPECT_EQ(loadPrefs(s).theme, "dark");  // what was written back reads the same
}

TEST(Store, AgreedKeepsOnlyADate) {
  EXPECT_EQ(cleanAgreed("2026-12-17"), "2026-12-17");
  for (const char* bad : {"", "2026-12-7", "2026/12/17", "20261217", "2026-12-17x"}) EXPECT_EQ(cleanAgreed(bad), "") << bad;
}

}  // namespace
}  // namespace tivra
