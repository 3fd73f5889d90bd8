/*
 * Holds the regex wrapper to JavaScript's meaning of patterns, flags, replacement texts and
 * splitting, including its set of white space. Patterns that cannot be compiled must give an empty
 * result instead of a usable regex. The last test covers the UTF-16 helpers, which count in the
 * same code units as a match's index.
 */
#include "lib/text/regex.h"

#include <gtest/gtest.h>

#include "lib/text/utf16.h"

using namespace tivra;

TEST(JsRegex, MatchesWithJavaScriptMeaning) {
  auto r = JsRegex::literal("(\\d+)\\s*kg", "i");
  auto m = r.exec(std::string_view("4세 16KG"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->index, 3u);  // UTF-16 index: "4세 " is three units
  EXPECT_EQ(m->u8(1), "16");
  EXPECT_TRUE(JsRegex::literal("(?<![가-힣])세$").test(std::string_view("세")));
  EXPECT_FALSE(JsRegex::literal("(?<![가-힣])세$").test(std::string_view("가세")));
  EXPECT_FALSE(JsRegex::literal("^a$").test(std::string_view("a\n")));  // $ only at the very end without m
  EXPECT_TRUE(JsRegex::literal("^a$", "m").test(std::string_view("a\nb")));
  EXPECT_TRUE(JsRegex::literal("\\u00e9").test(std::string_view("é")));
  EXPECT_TRUE(JsRegex::literal("[^]").test(std::string_view("\n")));
}

TEST(JsRegex, WhiteSpaceIsJavaScripts) {
  struct Case {
    const char* pattern;
    const char* text;
    bool want;
  } cases[] = {
      {"^\\s+$", "\u00a0\u3000\ufeff\u2028\u202f \t\v", true},
      {"^\\s$", "\u0085", false},  // NEL is not white space in JavaScript
      {"^[\\s/,]+$", "/\u00a0,", true},
      {"^\\S+$", "a\u00a0", false},
      {"^[\\s\\S]$", "\u3000", true},
      {"^\\\\s$", "\\s", true},  // an escaped backslash followed by s
      {"^[^]\\s$", "x\u00a0", true},
      {"^\\d\\w$", "\u0663a", false},  // \d stays ASCII
  };
  for (auto& c : cases) EXPECT_EQ(JsRegex::literal(c.pattern).test(std::string_view(c.text)), c.want) << c.pattern;
}

TEST(JsRegex, ReplaceAndSplit) {
  auto g = JsRegex::literal("(\\d)", "g");
  // $1 inserts the group and $$ one literal dollar sign, so the match "1" becomes "<1$>".
  EXPECT_EQ(g.replace(std::string_view("a1b2"), std::string_view("<$1$$>")), "a<1$>b<2$>");
  EXPECT_EQ(JsRegex::literal("\\d").replace(std::string_view("a1b2"), std::string_view("#")), "a#b2");
  // x* matches the empty text at positions 0, 1, 2 and 3. The search has to step forward after an
  // empty match, or it would find the same place forever.
  EXPECT_EQ(JsRegex::literal("x*", "g").replace(std::string_view("abc"), std::string_view("-")), "-a-b-c-");
  EXPECT_EQ(JsRegex::literal("(?<n>b)", "g").replace(std::string_view("abc"), std::string_view("[$<n>]")), "a[b]c");
  auto parts = JsRegex::literal("\\s*,\\s*").split(std::u16string_view(u"a , b,c"));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(toU8(parts[1]), "b");
  auto chars = JsRegex::literal("").split(std::u16string_view(u"ab"));
  ASSERT_EQ(chars.size(), 2u);
  // g has already run a replace above; both digits must still be found, so no search position may
  // carry over between calls.
  EXPECT_EQ(g.replaceFn("7 and 8", [](const RegexMatch& m) { return "(" + m.u8(1) + ")"; }), "(7) and (8)");
}

TEST(JsRegex, InvalidPatternsAreReported) {
  std::string err;
  EXPECT_FALSE(JsRegex::compile("(", "", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(JsRegex::compile("a", "q"));
}

TEST(Utf16, CountsAndSlicesInCodeUnits) {
  EXPECT_EQ(u16Length("가나"), 2u);
  EXPECT_EQ(u16Length("😀"), 2u);
  EXPECT_EQ(u16Slice("아세트아미노펜", 0, 3), "아세트");
  EXPECT_EQ(u16Slice("abc", -2), "bc");
  // The literal is split because a hex escape takes every hex digit after it, and "a" is one.
  EXPECT_EQ(toU8(toU16("\xff" "a")), "\xEF\xBF\xBD" "a");
}
