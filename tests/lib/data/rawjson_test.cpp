/*
 * Checks the JSON reader that leaves strings undecoded, and that very deep or broken input ends in
 * a plain yes or no.
 */
#include "lib/data/rawjson.h"

#include <string>

#include <gtest/gtest.h>

using namespace tivra;

TEST(RawJson, KeepsStringsAsViewsOfTheBuffer) {
  std::string text = R"({"a":"x\"y","b":[1,"z"]})";
  rapidjson::Document doc;
  ASSERT_TRUE(rawjson::parse(text, doc));
  auto a = rawjson::raw(rawjson::member(doc, "a"));
  ASSERT_TRUE(a);
  // The backslash is still there, four characters in all; unescape gives the three characters x"y.
  EXPECT_EQ(*a, "x\\\"y");
  EXPECT_EQ(rawjson::unescape(*a), "x\"y");
}

TEST(RawJson, DeeplyNestedOrBrokenFilesFailWithoutCrashing) {
  struct { std::string text; bool ok; } cases[] = {
      {std::string(1000000, '['), false},
      {std::string(200000, '[') + std::string(200000, ']'), true},
      {"{\"entries\": [", false},
      {"", false},
      {"\"only\"", true},
  };
  for (auto& c : cases) {
    rapidjson::Document doc;
    EXPECT_EQ(rawjson::parse(c.text, doc), c.ok) << c.text.substr(0, 20);
  }
}
