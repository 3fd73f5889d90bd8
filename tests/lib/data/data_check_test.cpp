/*
 * Checks whether text is valid JSON without building a tree, by the same rules as JSON.parse.
 * checkJson sorts a text into Value, Null or Invalid, jsonObjectMembers cuts a top-level object
 * into keys and values, and JsonScan does the scan in steps of limited size while reporting events
 * to a JsonEvents object. The tests hold these against fixed lists, against the RapidJSON reader
 * and against each other.
 */
#include "lib/data/data_check.h"

#include <string>

#include <gtest/gtest.h>

#include "lib/data/json.h"

using namespace tivra;

TEST(DataCheck, AcceptsWhatJsonParseAccepts) {
  // Only the grammar counts: 1e400 is beyond a double and still valid.
  const char* valid[] = {
      "{}", "[]", " {} ", "\t[\r\n]\n", "0", "-0", "12", "-12.5e+3", "1E9", "0.0001", "1e-7", "true", "false",
      "\"\"", R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u00e9\uD55C")", "\"한글 텍스트\"",
      R"({"a": [1, 2, {"b": null}], "c": {"d": "e"}})", R"([[], {}, [[]], {"x": []}])", "[1,2,3]",
      R"({"texts": {"0a1b2c3d4e": "[{\"t\":\"p\",\"text\":\"x\"}]"}})", "1e400",
  };
  for (const char* t : valid) EXPECT_EQ(checkJson(t), JsonCheck::Value) << t;
  // Null is reported only when the whole text is null, with or without space around it. A null
  // inside a list or object is part of a Value.
  EXPECT_EQ(checkJson("null"), JsonCheck::Null);
  EXPECT_EQ(checkJson(" null\n"), JsonCheck::Null);
  EXPECT_EQ(checkJson("[null]"), JsonCheck::Value);
  EXPECT_EQ(checkJson(R"({"a": null})"), JsonCheck::Value);
  // A lone surrogate escape is text to JSON.parse.
  EXPECT_EQ(checkJson(R"("\uD800")"), JsonCheck::Value);
}

TEST(DataCheck, RejectsEverythingElse) {
  const char* invalid[] = {
      "", " ", "{", "}", "[", "]", "[1,]", "[,1]", "{,}", R"({"a":1,})", R"({"a" 1})", R"({"a":})", R"({a:1})",
      R"({"a":1 "b":2})", "[1 2]", "{}{}", "[] x", "01", "-", "1.", ".5", "1e", "1e+", "+1", "0x10", "NaN",
      "Infinity", "-Infinity", "tru", "nul", "True", "'a'", "\"abc", "\"a\\\"", R"("\x")", R"("\u12")",
      R"("\u12G4")", "\"a\tb\"", "\"a\nb\"", "[1]]", "[[1]", R"({"a":[}])", "\xEF\xBB\xBF{}", "{} //",
      "undefined",
  };
  for (const char* t : invalid) EXPECT_EQ(checkJson(t), JsonCheck::Invalid) << "'" << t << "'";
  // The explicit length of 3 keeps the zero byte in the string. Built from a plain literal it
  // would end at the zero, leaving the valid text "{}".
  EXPECT_EQ(checkJson(std::string("{}\0", 3)), JsonCheck::Invalid);
  EXPECT_EQ(checkJson(std::string("\"a\0b\"", 5)), JsonCheck::Invalid);
}

// Where the RapidJSON reader and the checker both decide, they decide alike.
TEST(DataCheck, AgreesWithTheJsonReader) {
  const char* texts[] = {
      R"({"drugs":[{"id":"a","products":[{"mg_per_ml":null,"ampules":[{"ml":1.5,"unit":"앰플"}]}]}]})",
      R"([{"id":"S1","title":"t","url":""},{"id":"S2"}])", R"({"a":[1,2,3],"b":{"c":[true,false,null]}})",
      R"({"a":[1,2,3],"b":{"c":[true,false,null]})", R"([1,2,3,])", R"({"k":"v" , "k2" : [ ] })", "[-0.0e-0]",
  };
  for (const char* t : texts) {
    rapidjson::Document doc;
    bool reader = json::parse(t, doc);
    // Value and Null both count as accepted, since the reader only answers yes or no.
    EXPECT_EQ(checkJson(t) != JsonCheck::Invalid, reader) << t;
  }
}

TEST(DataCheck, DeepNestingIsCheckedWithoutRecursion) {
  const size_t n = 2000000;
  EXPECT_EQ(checkJson(std::string(n, '[') + std::string(n, ']')), JsonCheck::Value);
  // One bracket short, so the fault shows only at the very end of the text.
  EXPECT_EQ(checkJson(std::string(n, '[') + std::string(n - 1, ']')), JsonCheck::Invalid);
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  objects += "1" + std::string(100000, '}');
  EXPECT_EQ(checkJson(objects), JsonCheck::Value);
}

TEST(DataCheck, MembersOfTheTopLevelObject) {
  std::vector<JsonMember> m;
  // Both "a" members are reported, in the order of the text; choosing between repeated names is
  // left to the caller. Spaces around keys and values are cut off, and spaces inside a value stay.
  ASSERT_TRUE(jsonObjectMembers(R"( {"a": [1, {"x": 2}], "b\"c" : "t" ,"d":{} , "e":null, "a": 3} )", m));
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].key, "a");
  EXPECT_EQ(m[0].value, R"([1, {"x": 2}])");
  // Keys come out as written: the backslash is still there, so a caller must decode escapes before
  // comparing names.
  EXPECT_EQ(m[1].key, R"(b\"c)");
  EXPECT_EQ(m[1].value, R"("t")");
  EXPECT_EQ(m[2].value, "{}");
  EXPECT_EQ(m[3].value, "null");
  EXPECT_EQ(m[4].value, "3");
  EXPECT_TRUE(jsonObjectMembers("{}", m));
  EXPECT_TRUE(m.empty());
  // "[1]", "\"x\"" and "null" are valid JSON but not objects. On failure the output is emptied, so
  // no members of an earlier call or of a half-read object remain.
  for (const char* bad : {"[1]", "\"x\"", "{\"a\": 1", "{\"a\": 1} x", "", "null"}) {
    EXPECT_FALSE(jsonObjectMembers(bad, m)) << bad;
    EXPECT_TRUE(m.empty()) << bad;
  }
}

namespace {
// Every event of a scan as one line of text.
struct Trace : JsonEvents {
  std::string out;
  void open(char b) override { out += b; }
  void close(char b) override { out += b; }
  // The trailing space ends each key and scalar, so two neighbours can't run together and hide a
  // difference.
  void key(std::string_view k) override { out += "k:" + std::string(k) + " "; }
  void scalar(JsonScalar kind, std::string_view t) override {
    out += std::to_string(static_cast<int>(kind)) + ":" + std::string(t) + " ";
  }
};
}  // namespace

// A scan taken a few bytes at a time decides and reports exactly as one taken at once.
TEST(DataCheck, ScanInSlicesMatchesTheWholeScan) {
  const char* texts[] = {
      R"({"a": [1, -2.5e3, {"b": null}], "c": {"d": "e\"f"}, "g": true, "h": false, "i": []})",
      R"([[], {}, [[]], {"x": []}, "한글"])", "null", " 12 ", "[1,]", R"({"a":1 "b":2})", "\"abc", "",
  };
  for (const char* t : texts) {
    Trace whole;
    JsonScan once(t, &whole);
    // A budget of SIZE_MAX bytes lets a single call reach the end.
    std::optional<JsonCheck> all = once.step(SIZE_MAX);
    ASSERT_TRUE(all) << t;
    EXPECT_EQ(*all, checkJson(t)) << t;
    // Steps of 1, 3 and 7 bytes stop the scan at different places, including inside numbers,
    // escapes and multi-byte characters.
    for (size_t bytes : {1, 3, 7}) {
      Trace sliced;
      JsonScan scan(t, &sliced);
      // Stays empty as long as the scan has text left to read. steps counts those unfinished
      // calls, not the last one.
      std::optional<JsonCheck> r;
      size_t steps = 0;
      while (!(r = scan.step(bytes))) ++steps;
      EXPECT_EQ(*r, *all) << t << " by " << bytes;
      // Holds for invalid texts too: the events sent before the error must be the same.
      EXPECT_EQ(sliced.out, whole.out) << t << " by " << bytes;
      // Shows that the scan really pauses instead of finishing in one call. Short texts and
      // invalid ones may end early and are left out.
      if (*all != JsonCheck::Invalid && std::string_view(t).size() > 8 && bytes == 1) EXPECT_GT(steps, 3u) << t;
    }
  }
}
