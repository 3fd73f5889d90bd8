// JSON numbers read as JavaScript's JSON.parse reads them, through the tree reader, the raw-string
// reader and the record readers (the page's events: tests/app/protocol_test.cpp).
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "lib/data/json.h"
#include "lib/data/jsonread.h"
#include "lib/data/rawjson.h"
#include "lib/data/records.h"

using namespace tivra;

namespace {

const double kInf = std::numeric_limits<double>::infinity();

struct Case {
  std::string text;
  double js;  // what JSON.parse gives
};
// Zero significands with big exponents, numbers beyond a double, the smallest ones and plain ones.
const Case kCases[] = {
    {"0e43", 0},
    {"0.0e43", 0},
    {"0e222", 0},
    {"0E+400", 0},
    {"0.000e99999999999999999999", 0},
    {"1e400", kInf},
    {"-1e400", -kInf},
    {"1.5e309", kInf},
    {"1" + std::string(400, '0'), kInf},
    {"0." + std::string(400, '0') + "5e400", 0.5},
    {"1e-400", 0},
    {"4.9e-324", 4.9e-324},
    {"1e-320", 1e-320},
    {"1.7976931348623157e308", 1.7976931348623157e308},
    {"123", 123},
    {"-7", -7},
    {"4294967296", 4294967296.0},
    {"9007199254740993", 9007199254740992.0},
    {"18446744073709551616", 18446744073709551616.0},
    {"0.1", 0.1},
    {"2.5e-3", 0.0025},
    {"1e21", 1e21},
};

void expectJs(double got, double want, const std::string& text) {
  if (std::isinf(want)) EXPECT_EQ(got, want) << text;
  else EXPECT_DOUBLE_EQ(got, want) << text;
  EXPECT_EQ(std::signbit(got), std::signbit(want)) << text;
}

TEST(JsonNumbers, ReadAsJavaScriptReadsThem) {
  for (const Case& c : kCases) {
    // Alone, inside a list beside other values, and as a member.
    for (const std::string& text : {c.text, "[\"e400\"," + c.text + ",1e0]", "{\"k\":" + c.text + "}"}) {
      rapidjson::Document tree, raw;
      ASSERT_TRUE(json::parse(text, tree)) << text;
      ASSERT_TRUE(rawjson::parse(text, raw)) << text;
      for (const rapidjson::Value* doc : {static_cast<const rapidjson::Value*>(&tree), static_cast<const rapidjson::Value*>(&raw)}) {
        const rapidjson::Value& v = doc->IsArray() ? (*doc)[1] : doc->IsObject() ? (*doc)["k"] : *doc;
        ASSERT_TRUE(v.IsNumber()) << text;
        expectJs(v.GetDouble(), c.js, text);
      }
    }
  }
  // The strings beside a rewritten number keep their place in the caller's buffer.
  std::string text = R"({"a":"x1e400","n":-1e999,"b":"y"})";
  rapidjson::Document raw;
  ASSERT_TRUE(rawjson::parse(text, raw));
  EXPECT_EQ(*rawjson::raw(rawjson::member(raw, "a")), "x1e400");
  EXPECT_EQ(*rawjson::raw(rawjson::member(raw, "b")), "y");
  EXPECT_EQ(raw["n"].GetDouble(), -kInf);
  EXPECT_EQ(rawjson::raw(rawjson::member(raw, "b"))->data(), text.data() + text.size() - 3);
  // Negative zero stays negative; integers that fit stay integers.
  rapidjson::Document d;
  ASSERT_TRUE(json::parse("[-0, 7, -2147483649, 18446744073709551615]", d));
  EXPECT_TRUE(std::signbit(d[0].GetDouble()));
  EXPECT_TRUE(d[1].IsInt());
  EXPECT_TRUE(d[2].IsInt64());
  EXPECT_TRUE(d[3].IsUint64());
}

TEST(JsonNumbers, MalformedNumbersStillFail) {
  for (const char* text : {"01", "1.", ".5", "1e", "-", "+1", "0x10", "Infinity", "NaN", "[1e400", "1e400 2"}) {
    rapidjson::Document d;
    EXPECT_FALSE(json::parse(text, d)) << text;
    EXPECT_FALSE(rawjson::parse(text, d)) << text;
  }
}

TEST(JsonNumbers, DataFileRecords) {
  // "0e43" is 0, never 1.5e26; 1e400 is no finite number, so the tolerant reader leaves it out.
  rapidjson::Document d;
  ASSERT_TRUE(json::parse(R"({"max_mg_per_dose": 0e43, "max_mg_per_day": 1e400, "over_hours": 2.50e0})", d));
  Regimen r = readRegimen(d);
  EXPECT_EQ(r.max_mg_per_dose, 0);
  EXPECT_FALSE(r.max_mg_per_day);
  EXPECT_EQ(r.over_hours, 2.5);
}

}  // namespace
