// Invalid UTF-8 replaced as the browser's decoder replaces it, in every JSON text the core writes.
#include "lib/text/utf8.h"
#include "lib/text/utf16.h"

#include <gtest/gtest.h>

#include "lib/data/json.h"
#include "lib/pipeline/result_json.h"
#include "lib/pipeline/setup.h"

using namespace tivra;

namespace {
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8, InvalidSequencesBecomeOneReplacementEach) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"abc 가나", "abc 가나"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},          // four bytes
      {"a\xFF" "b", "a" + R + "b"},                       // never a lead byte
      {"\x80\x80", R + R},                                // stray continuations
      {"\xC0\xAF", R + R},                                // overlong lead
      {"\xE0\x80\xAF", R + R + R},                        // overlong: E0 needs A0..BF next
      {"\xED\xA0\x80", R + R + R},                        // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},                // beyond U+10FFFF
      {"\xE3\x81", R},                                    // cut at the end: one replacement
      {"\xE3\x81" "A", R + "A"},                          // cut before ASCII
      {"\xF0\x9F\x98", R},
      {"\xF0\x9F" "\xE3\x81\x82", R + "\xE3\x81\x82"},   // a new lead ends the broken one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repairUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(validUtf8Prefix(c.in) == c.in.size(), c.in == c.out) << c.in;
  }
}

TEST(Utf8, JsonTextsAreWellFormed) {
  EXPECT_EQ(json::quote("a\xFF\"b"), "\"a" + R + "\\\"b\"");
  // The query's words are the typed bytes, repaired on the way out.
  AppData empty;
  SearchSetup setup(empty);
  std::string out = pipelineResultJson(setup.pipeline().run("\xFF\xFE케타민 \xE3\x81"));
  EXPECT_EQ(validUtf8Prefix(out), out.size());
  EXPECT_EQ(out.rfind("{\"tokens\":[\"" + R + R + "케타민\",", 0), 0u) << out;
}

// UTF-16 back to UTF-8 at each length boundary; a lone surrogate becomes one replacement character.
TEST(Utf16ToUtf8, EveryLengthAndLoneSurrogates) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  const Case cases[] = {
      {u"", ""},
      {u"\u007F", "\x7F"},
      {u"\u0080\u07FF", "\xC2\x80\xDF\xBF"},
      {u"\u0800가\uFFFF", "\xE0\xA0\x80\xEA\xB0\x80\xEF\xBF\xBF"},
      {u"a\U0001F600", "a\xF0\x9F\x98\x80"},           // a pair: four bytes from two units
      {u"\U0010FFFF\U0010FFFF", "\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF"},
      {std::u16string(1, char16_t(0xD800)), R},        // a high surrogate at the end
      {std::u16string{char16_t(0xDC00), u'a'}, R + "a"},  // a low surrogate first
      {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, R + "\xF0\x9F\x98\x80"},
      {std::u16string(50, u'가'), [] { std::string s; for (int i = 0; i < 50; ++i) s += "가"; return s; }()},
  };
  for (const Case& c : cases) EXPECT_EQ(toU8(c.in), c.out) << c.out;
}

}  // namespace
