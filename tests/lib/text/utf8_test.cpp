// Invalid UTF-8 replaced as the browser's decoder replaces it, in every JSON text the core writes.
#include "lib/text/utf8.h"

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

}  // namespace

