/*
 * Reads a number or a range from JSON into a NumRange, which has both ends or neither. A single
 * number fills both ends, a list gives its first two numbers, an object gives its "min" and "max",
 * and other shapes give an empty range.
 */
#include "lib/data/range.h"

#include <gtest/gtest.h>

#include "lib/data/json.h"

using namespace tivra;

TEST(RangeOf, EveryShapeOfNumberOrRange) {
  struct {
    const char* json;
    NumRange want;
  } cases[] = {
      {R"({"v": 5})", NumRange::of(5)},
      {R"({"v": 0})", NumRange::of(0)},  // zero is a value, not absence
      {R"({"v": [10, 15]})", NumRange::of(10, 15)},
      {R"({"v": [10, 15, 20]})", NumRange::of(10, 15)},
      {R"({"v": {"min": 4, "max": 5}})", NumRange::of(4, 5)},
      {R"({"v": {"min": 0.5, "max": 1, "unit": "mg"}})", NumRange::of(0.5, 1)},
      {R"({})", NumRange{}},
      {R"({"v": null})", NumRange{}},
      {R"({"v": "5"})", NumRange{}},
      {R"({"v": true})", NumRange{}},
      {R"({"v": []})", NumRange{}},
      {R"({"v": [5]})", NumRange{}},
      {R"({"v": [5, null]})", NumRange{}},
      {R"({"v": ["1", "2"]})", NumRange{}},
      {R"({"v": {"min": 4}})", NumRange{}},
      {R"({"v": {"min": "4", "max": 5}})", NumRange{}},
  };
  // The shapes that yield nothing are valid JSON, so parsing must succeed and only rangeOf may
  // come back empty.
  for (auto& c : cases) {
    rapidjson::Document doc;
    ASSERT_TRUE(json::parse(c.json, doc)) << c.json;
    NumRange got = rangeOf(doc, "v");
    EXPECT_EQ(got, c.want) << c.json;
    // Half a range, as in {"min": 4}, must not leave one end set.
    EXPECT_EQ(got.lo.has_value(), got.hi.has_value()) << c.json;
  }
}

TEST(RangeOf, PresenceAndSingleValue) {
  EXPECT_FALSE(NumRange{}.present());
  EXPECT_TRUE(NumRange::of(0).present());
  EXPECT_TRUE(NumRange::of(3).single());
  EXPECT_FALSE(NumRange::of(3, 4).single());
  // A null pointer stands for a missing value and reads as an empty range.
  EXPECT_EQ(rangeOf(nullptr), NumRange{});
}
