/*
 * Fixes the sort order of mixed Korean and Latin text, through std::sort with KoLess and through
 * koCompare on single pairs. Case only breaks ties: "abc" precedes "ABC", yet "B" follows "a".
 */
#include "lib/text/kocollate.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tivra;

TEST(KoCollate, OrdersSymbolsDigitsLatinHangul) {
  std::vector<std::string> v = {"한글", "가나", "Zinc", "apple", "10mg", "(주)", "Apple", "ㄱ", "각", "가"};
  std::sort(v.begin(), v.end(), KoLess{});
  std::vector<std::string> want = {"(주)", "10mg", "apple", "Apple", "Zinc", "ㄱ", "가", "가나", "각", "한글"};
  EXPECT_EQ(v, want);
}

TEST(KoCollate, PrefixAndEquality) {
  struct { const char* a; const char* b; int sign; } cases[] = {
      {"아세트", "아세트아미노펜", -1}, {"abc", "ABC", -1}, {"ABC", "abc", 1}, {"같음", "같음", 0},
      {"B", "a", 1}, {"9", "a", -1}, {"z", "가", -1}, {"세트", "세트 ", -1},
      // Other letters (Greek, accented Latin) follow Latin and come before Hangul.
      {"Z", "α", -1}, {"z", "é", -1}, {"α", "ㄱ", -1}, {"é", "가", -1}, {"Ω", "가", -1}, {"9", "α", -1},
  };
  for (auto& c : cases) {
    int r = koCompare(c.a, c.b);
    // Reduces the result to -1, 0 or 1, so its sign counts and its size does not.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}
