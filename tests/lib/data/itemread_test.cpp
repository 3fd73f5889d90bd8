/*
 * Compares two ways of reading a list of records out of JSON text. fromTree parses the whole text
 * into one tree and serves as the reference; json::readListText reads the list item by item. Both
 * run on the same cases and must agree on the outcome (Ok, NoList or Malformed), on the records
 * and on the error text.
 */
#include "lib/data/itemread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/data/json.h"
#include "lib/data/records.h"

using namespace tivra;

namespace {

// Each record becomes JSON text, so two results can be compared as plain strings, nested values
// included.
std::string asText(const rapidjson::Value& v) { return json::write(v); }

// What the whole tree gives: the list json::get finds (or the whole text), its record items.
json::ItemsRead fromTree(std::string_view text, const char* listKey, std::vector<std::string>& out, std::string& error) {
  rapidjson::Document doc;
  if (!json::parse(text, doc, &error)) return json::ItemsRead::Malformed;
  // Without a key the whole text must be the list. This is reached only after the full text has
  // parsed, so a fault behind the list is Malformed and not Ok.
  const rapidjson::Value* list = listKey ? json::get(doc, listKey) : &doc;
  if (!list || !list->IsArray()) return json::ItemsRead::NoList;
  out = readList(list, asText);
  return json::ItemsRead::Ok;
}

}  // namespace

// Item by item, every list gives exactly the records, the refusal or the error of the whole tree.
TEST(ItemRead, SameRecordsAndErrorsAsTheWholeTree) {
  struct Case {
    const char* listKey;
    // Not owned: the text must live until the loop below has run.
    const char* text;
  };
  std::vector<Case> cases = {
      {"drugs", R"({"drugs": [{"id": "a", "p": [{"x": 1}, {"y": [1, {"z": null}]}]}, {"id": "b"}]})"},
      {"drugs", R"({"a": {"drugs": [{"id": "inner"}]}, "x": [{"id": "other"}], "drugs": [{"id": "top"}]})"},
      {"drugs", R"({"drugs": [{"id": "first"}], "drugs": [{"id": "second"}]})"},   // the first member counts
      {"drugs", R"({"drugs": null, "drugs": [{"id": "second"}]})"},                // as json::get: no list
      {"drugs", R"({"drugs": {"id": "x"}})"},
      {"drugs", R"([{"drugs": [{"id": "x"}]}])"},
      {"drugs", R"({"drugs": [null, 1, "x", [{"id": "in a list"}], {"id": "d", "id": "dup"}, {}]})"},
      {"drugs", R"({"drugs": []})"},
      {"drugs", "{\"drugs\": [{\"t\": \"a\\\"b\\u00e9\\n\", \"k\\u0041\": 2}]}"},
      {"drugs", R"({"drugs": [{"n": [1e400, -1e400, -0, 0.5, 123456789, -123456789, 1234567890, 4294967296, -2147483649, 1e-400]}]})"},
      {"drugs", R"({"z": 1E+999, "drugs": [{"id": "after a number too big"}]})"},
      {"drugs", R"({"drugs": [{"id": "x"}],})"},
      {"drugs", R"({"drugs": [{"id": "x", "n": 1e99999}])"},
      {"drugs", R"({"drugs": [{"id": "x"}]} trailing)"},
      {"drugs", ""},
      {"drugs", "\xEF\xBB\xBF{\"drugs\": [{\"id\": \"after a byte-order mark\"}]}"},
      {nullptr, R"([{"id": "s1"}, [{"id": "nested"}], 2, {"id": "s2", "q": {"r": [true, false]}}])"},
      {nullptr, R"({"sources": [{"id": "s"}]})"},
      {nullptr, R"([1e400, {"id": "s"}, "x")"},
      {nullptr, "[]"},
      {nullptr, "null"},
  };
  // items whose trees outgrow the reused first block, between small ones
  std::string large = R"({"drugs": [{"id": "small"}, {"id": "large", "p": [)";
  // The first product has no comma before it. The 20000 products make one item far larger than its
  // neighbours, and records after it must still come out right.
  for (int i = 0; i < 20000; ++i) large += std::string(i ? "," : "") + R"({"name": "제품 )" + std::to_string(i) + R"(", "n": 1.5})";
  large += R"(]}, {"id": "after", "t": ")" + std::string(300000, 'x') + R"("}, {"id": "last"}]})";
  // Only the pointer is stored, so large must not be changed or go out of scope from here on.
  cases.push_back({"drugs", large.c_str()});
  for (auto& c : cases) {
    // The entry already in the output shows what happens to it: a successful read replaces it, and
    // a refused or malformed text must leave it alone, even if some items were read before the
    // fault.
    std::vector<std::string> want, got{"left from before"};
    std::string wantError, gotError;
    json::ItemsRead expected = fromTree(c.text, c.listKey, want, wantError);
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer.
    json::ItemsRead r = json::readListText(c.text, c.listKey, +[](const rapidjson::Value& v) { return asText(v); }, got,
                                           &gotError);
    EXPECT_EQ(r, expected) << c.text;
    if (r == json::ItemsRead::Ok) EXPECT_EQ(got, want) << c.text;
    else EXPECT_EQ(got, std::vector<std::string>{"left from before"}) << c.text;
    // Compared for each outcome, so the item reader has to word its parse errors exactly as the
    // tree reader does.
    EXPECT_EQ(gotError, wantError) << c.text;
  }
}
