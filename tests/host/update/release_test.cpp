/*
 * Checks how an update description is read and how a package is picked from it. readRelease()
 * turns the JSON into a release or a single error text, and pickPackage() then looks for the first
 * of the given platform keys that has a usable entry.
 */
#include "update/release.h"

#include <gtest/gtest.h>

using namespace tivra::update;

TEST(Release, ReadsTheDescription) {
  auto r = readRelease(R"({"version":"0.7.0","notes":"고침\n둘째 줄","pub_date":"2030-04-09T16:05:00.25+09:00",
    "platforms":{"linux-x86_64":{"url":"https://x/b","signature":"S2"},
                 "linux-x86_64-appimage":{"url":"https://x/a","signature":"S1"},
                 "windows-x86_64":{"url":"https://x/w"}}})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->version, "0.7.0");
  EXPECT_EQ(r->notes, "고침\n둘째 줄");
  ASSERT_TRUE(r->date);
  EXPECT_EQ(dateText(*r->date), "2030-04-09 16:05:00.25 +09:00:00");
  // The order of the keys decides, not the order in the JSON: the appimage entry is listed second
  // there but asked for first.
  auto p = pickPackage(r.value(), {"linux-x86_64-appimage", "linux-x86_64"});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->url, "https://x/a");
  EXPECT_EQ(p->signature, "S1");
  // The first key has no entry, so the next one is tried.
  p = pickPackage(r.value(), {"linux-aarch64-appimage", "linux-x86_64"});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->url, "https://x/b");
  p = pickPackage(r.value(), {"windows-x86_64-nsis", "windows-x86_64"});  // entry without signature
  ASSERT_FALSE(p);
  // An entry lacking its signature counts as not found, and the error names the last key tried.
  EXPECT_EQ(p.error(), "the platform `windows-x86_64` was not found in the response `platforms` object");
  EXPECT_EQ(platformKeys().size(), 2u);
}

TEST(Release, TopLevelPackageWhenNoPlatforms) {
  auto r = readRelease(R"({"version":"1.0.0","url":"https://x/p","signature":"S","notes":null})");
  ASSERT_TRUE(r);
  // An explicit null reads the same as an absent field.
  EXPECT_FALSE(r->notes);
  EXPECT_FALSE(r->date);
  auto p = pickPackage(r.value(), platformKeys());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->url, "https://x/p");
  auto bare = readRelease(R"({"version":"1.0.0"})");
  ASSERT_TRUE(bare);  // readable; only asking for its package fails
  EXPECT_EQ(pickPackage(bare.value(), platformKeys()).error(), kInvalidRelease);
}

TEST(Release, MalformedDescriptionsAreInvalid) {
  // Optional fields may be absent, but one with the wrong type or an unreadable date spoils the
  // whole description.
  const char* cases[] = {
      "",           "nope",   "[]",   R"({"version":0.7})", R"({"notes":"x"})", R"({"version":"v0.7.0"})",
      R"({"version":"0.7"})",  R"({"version":"0.7.0","notes":5})", R"({"version":"0.7.0","pub_date":"yesterday"})",
      R"({"version":"0.7.0","pub_date":20300409})", R"({"version":"0.7.0","platforms":[]})",
      R"({"version":"0.7.0"} trailing)",
  };
  for (auto* c : cases) {
    auto r = readRelease(c);
    EXPECT_FALSE(r) << c;
    if (!r) EXPECT_EQ(r.error(), kInvalidRelease);
  }
}
