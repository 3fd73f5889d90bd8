// Many fixed strings looked for at once: every occurrence the plain search finds, no other, for
// strings of one, two, three and more bytes, Korean and Latin, overlapping and repeated.
#include "lib/text/needles.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Found = std::set<std::pair<uint32_t, size_t>>;

TEST(NeedleSet, SameOccurrencesAsFindingEachString) {
  tivra::NeedleSet set;
  const std::vector<std::string> needles = {"a", "ab", "abc", "abcabc", "세", "세프", "세프트리악손", "손 a", "트리", "\xeb", "없는말"};
  for (const std::string& n : needles) set.add(n);
  EXPECT_EQ(set.add("ab"), 1u) << "a string added again keeps its id";
  EXPECT_EQ(set.size(), needles.size());
  EXPECT_EQ(set.id("세프"), 5u);
  EXPECT_FALSE(set.id("세프트"));
  for (std::string hay : {std::string(""), std::string("a"), std::string("abcabcab"), std::string("세프트리악손 abc 세세프"),
                          std::string("xx세프트리악손 abcabc손 a")}) {
    Found plain;
    for (uint32_t i = 0; i < needles.size(); ++i)
      for (size_t at = hay.find(needles[i]); at != std::string::npos; at = hay.find(needles[i], at + 1)) plain.insert({i, at});
    Found found;
    EXPECT_FALSE(set.scan(hay, [&](uint32_t i, size_t at) { return !found.insert({i, at}).second; })) << hay;
    EXPECT_EQ(found, plain) << hay;
    std::vector<uint8_t> present = set.present(hay);
    for (uint32_t i = 0; i < needles.size(); ++i) EXPECT_EQ(present[i] != 0, hay.find(needles[i]) != std::string::npos) << hay << " " << needles[i];
  }
  // Stopping at the first answer that says so; strings beginning at one place only.
  size_t calls = 0;
  EXPECT_TRUE(set.scan("zzabc", [&](uint32_t, size_t) { return ++calls == 2; }));
  EXPECT_EQ(calls, 2u);
  Found at2;
  set.scanAt("zzabcabc", 2, [&](uint32_t i, size_t at) { return !at2.insert({i, at}).second; });
  EXPECT_EQ(at2, (Found{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
}

}  // namespace
