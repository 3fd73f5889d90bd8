// Substring search over long Korean text gives the same answers as std::string_view::find.
#include "lib/text/find.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
TEST(FindText, SameAnswersAsFind) {
  std::string hay;
  for (int i = 0; i < 300; ++i) hay += i % 7 ? "세프트리악손 " : "아목시실린 ab ";
  for (std::string needle : std::vector<std::string>{"아목시", "세프트리악손 아목", "ab", "a", "", "없는말", "손 ", "린 ab 세프", hay.substr(hay.size() - 40)})
    for (size_t from : {size_t(0), size_t(1), size_t(500), hay.size() - 600, hay.size(), hay.size() + 1})
      EXPECT_EQ(tivra::findText(hay, needle, from), std::string_view(hay).find(needle, from)) << needle << " " << from;
}
}  // namespace
