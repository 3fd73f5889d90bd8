/*
 * Checks which version texts are accepted, how they split into fields, and how two versions
 * compare, which is what tells an update from an older release.
 */
#include "update/semver.h"

#include <gtest/gtest.h>

using namespace tivra::update;

TEST(SemVer, ReadsOnlyWellFormedVersions) {
  // 18446744073709551615 is the largest 64-bit value; one more must be refused and not wrap to 0.
  // Leading zeros are refused in numeric pre-release parts too, as in "1.0.0-01".
  struct { const char* text; bool ok; } cases[] = {
      {"0.6.5", true}, {"10.20.30", true}, {"1.0.0-alpha.1", true}, {"1.0.0-x-y.7", true},
      {"1.0.0+build.5", true}, {"1.0.0-rc.1+exp.sha.5114f85", true}, {"18446744073709551615.0.0", true},
      {"", false}, {"1", false}, {"1.0", false}, {"1.0.0.0", false}, {"v1.0.0", false}, {" 1.0.0", false},
      {"1.0.0 ", false}, {"01.0.0", false}, {"1.00.0", false}, {"1.0.0-01", false}, {"1.0.0-", false},
      {"1.0.0+", false}, {"1.0.0-a..b", false}, {"1.0.0-a_b", false}, {"1.-1.0", false},
      {"18446744073709551616.0.0", false}, {"1.0.x", false},
  };
  for (auto& c : cases) EXPECT_EQ(parseSemVer(c.text).has_value(), c.ok) << c.text;
  auto v = parseSemVer("1.2.3-beta.4+b9");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 2u);
  EXPECT_EQ(v->patch, 3u);
  EXPECT_EQ(v->pre, (std::vector<std::string>{"beta", "4"}));
  EXPECT_EQ(v->build, "b9");
}

// Numeric parts compare as numbers, so beta.2 comes before beta.11, and they rank below words, so
// alpha.1 precedes alpha.beta. A pre-release is lower than its release.
TEST(SemVer, OrdersByPrecedence) {
  // Each version is lower than the next.
  const char* ascending[] = {"0.6.4",       "0.6.5-alpha",      "0.6.5-alpha.1", "0.6.5-alpha.beta",
                             "0.6.5-beta",  "0.6.5-beta.2",     "0.6.5-beta.11", "0.6.5-rc.1",
                             "0.6.5",       "0.6.10",           "0.7.0",         "1.0.0",
                             "2.0.0",       "10.0.0"};
  // Compares neighbours in both directions, so a result with the wrong sign cannot pass.
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto a = parseSemVer(ascending[i]), b = parseSemVer(ascending[i + 1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(compareSemVer(*a, *b), -1) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_EQ(compareSemVer(*b, *a), 1);
  }
  EXPECT_EQ(compareSemVer(*parseSemVer("0.6.5+a"), *parseSemVer("0.6.5+b")), 0);  // build metadata ignored
  EXPECT_EQ(compareSemVer(*parseSemVer("0.6.5"), *parseSemVer("0.6.5")), 0);
}
