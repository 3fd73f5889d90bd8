// The rank chain decides row order link by link, and the tie takes only rows the chain finds equal.
#include <gtest/gtest.h>

#include "lib/search/rank.h"

using namespace tivra;

namespace {
// Sets only kind, id and score; the remaining Hit fields keep their defaults, so a case can change
// one link of the chain and leave the others equal.
Hit row(const char* kind, const char* id, double score) {
  Hit h;
  h.kind = kind;
  h.id = id;
  h.score = score;
  return h;
}
}  // namespace

// Each case names the row expected to come earlier as first. The scores are chosen so that the
// link under test has to overrule a later one: the pinned row wins with score 1 against 99, and
// the untagged row with 1 against 50.
TEST(Rank, EachLinkOfTheChainDecides) {
  struct Case {
    const char* name;
    Hit first, second;
  };
  Hit pinned = row("drug", "a", 1);
  pinned.pin = true;
  Hit tagged = row("set", "b", 50);
  tagged.ageNote = "성인 기준";
  Hit popped = row("set", "c", 10);
  popped.pop = true;
  Hit exact = row("drug", "d", 10);
  exact.exact = true;
  Hit product = row("drug", "d", 10), plain = row("drug", "d", 10);
  product.productSeq = "1";
  Hit f1 = row("drug", "e", 10), f3 = row("drug", "f", 10);
  f1.field = 1;
  f3.field = 3;
  Hit noField = row("drug", "g", 10);
  // The product row carries field 3 and the plain row field 1. If a product were preferred across
  // different ids, otherProduct would win; the lower field decides instead.
  Hit otherProduct = row("drug", "j", 10), plainField1 = row("drug", "k", 10);
  otherProduct.productSeq = "2";
  otherProduct.field = 3;
  plainField1.field = 1;
  Hit local = row("drug", "h", 10), systemic = row("drug", "i", 10);
  local.local = true;
  std::vector<Case> cases = {
      {"pin before score", pinned, row("card", "x", 99)},
      {"no age tag before a higher score", row("card", "y", 1), tagged},
      {"higher score", row("card", "y", 11), row("card", "z", 10)},
      {"no pop first", row("set", "p", 10), popped},
      {"exact first", exact, row("drug", "q", 10)},
      {"same id: product first", product, plain},
      {"other ids: a product row is not put first", plainField1, otherProduct},
      {"lower field", f1, f3},
      {"a field before none", f3, noField},
      {"set before card", row("set", "s", 10), row("card", "t", 10)},
      {"card before drug", row("card", "t", 10), row("drug", "u", 10)},
      {"drug before supply", row("drug", "u", 10), row("supply", "v", 10)},
      {"systemic before local", systemic, local},
  };
  for (auto& c : cases) {
    // A negative result means the first argument ranks earlier. Checking the swapped call as well
    // catches a link that looks at one side only, which would break sorting.
    EXPECT_LT(compareRank(c.first, c.second), 0) << c.name;
    EXPECT_GT(compareRank(c.second, c.first), 0) << c.name;
  }
  // The id is no tie-breaker: rows of the same kind and score compare equal, which is what leaves
  // tieOf something to collect.
  EXPECT_EQ(compareRank(row("card", "a", 5), row("card", "b", 5)), 0);
  EXPECT_EQ(kindOrder("dict"), 3);
}

TEST(Rank, TieTakesEqualMainRowsOnly) {
  std::vector<Hit> two = {row("card", "a", 10), row("card", "b", 10), row("drug", "c", 9)};
  auto tie = tieOf(two);
  ASSERT_EQ(tie.size(), 2u);
  EXPECT_EQ(tie[1].id, "b");

  // The third row starts as a set and becomes a card below, so all five rows tie. The walk takes
  // a, skips the second a, then takes b and c; d falls to the limit of three.
  std::vector<Hit> four = {row("card", "a", 10), row("card", "a", 10), row("set", "b", 10), row("card", "c", 10),
                           row("card", "d", 10)};
  four[2].kind = "card";
  tie = tieOf(four);
  ASSERT_EQ(tie.size(), 3u) << "a repeated target is skipped, at most three are held";
  EXPECT_EQ(tie[2].id, "c");

  // The pin separates two otherwise equal rows, and a leader without a partner gives an empty
  // result, not a list of one.
  std::vector<Hit> pinned = {row("card", "a", 10), row("card", "b", 10)};
  pinned[0].pin = true;
  EXPECT_TRUE(tieOf(pinned).empty());
  EXPECT_TRUE(tieOf({row("supply", "a", 10), row("card", "b", 10)}).empty());
  // Cards a and c have equal scores and would tie if the tool row between them were merely
  // skipped.
  EXPECT_TRUE(tieOf({row("card", "a", 10), row("tool", "b", 10), row("card", "c", 10)}).empty())
      << "a tool row stops the walk";
  EXPECT_TRUE(tieOf({}).empty());
}
