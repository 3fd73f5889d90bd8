// Every regular expression stored in data/ compiles through the PCRE2 wrapper, and every rule word
// of the shipped tables builds a matcher.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "lib/data/json.h"
#include "lib/text/regex.h"
#include "lib/rules/wordre.h"
#include "sample_search.h"

using namespace tivra;
using tivra::test::readSampleFile;

namespace {
// Every string under the given member names, anywhere in the document.
void collect(const rapidjson::Value& v, const std::vector<std::string>& keys, std::vector<std::string>& out,
             bool take = false) {
  // Passing the length keeps a string whole even if it holds a zero character.
  if (v.IsString() && take) out.emplace_back(v.GetString(), v.GetStringLength());
  if (v.IsArray())
    for (auto& x : v.GetArray()) collect(x, keys, out, take);
  if (v.IsObject())
    for (auto& m : v.GetObject()) {
      std::string name(m.name.GetString());
      // Once a wanted name is met, take stays true for everything below it, so strings in nested
      // arrays and objects are collected whatever their own member names are.
      bool want = take || std::find(keys.begin(), keys.end(), name) != keys.end();
      collect(m.value, keys, out, want);
    }
}

std::vector<std::string> strings(const char* file, const std::vector<std::string>& keys) {
  auto text = readSampleFile(file);
  // EXPECT is used because ASSERT returns without a value and can't be used in a function that
  // returns one. A missing file therefore fails the test and yields an empty list, and the checks
  // on text keep it from being dereferenced.
  EXPECT_TRUE(text) << file;
  rapidjson::Document doc;
  EXPECT_TRUE(text && json::parse(*text, doc)) << file;
  std::vector<std::string> out;
  if (text) collect(doc, keys, out);
  return out;
}
}  // namespace

TEST(DataPatterns, EveryStoredPatternCompiles) {
  struct Source {
    const char* file;
    std::vector<std::string> keys;
    // Flags belong to the source, which is why query_rules.json is listed twice: dictRe compiles
    // ignoring case, classRe does not.
    const char* flags;
  };
  std::vector<Source> sources = {
      {"data/query_rules.json", {"classRe"}, ""},
      {"data/query_rules.json", {"dictRe"}, "i"},
      {"data/integrity_patterns.json", {"route_words", "freq_words", "find", "match", "forbid_freq"}, ""},
      {"data/drugs.json", {"name_re"}, ""},
  };
  size_t n = 0;
  for (auto& s : sources)
    for (const std::string& p : strings(s.file, s.keys)) {
      std::string err;
      EXPECT_TRUE(JsRegex::compile(p, s.flags, &err)) << s.file << ": " << p << " — " << err;
      ++n;
    }
  // A renamed member would collect nothing and the loop would pass without compiling a pattern;
  // this floor makes that fail.
  EXPECT_GE(n, 12u);
}

TEST(DataPatterns, EveryRuleWordBuildsAMatcher) {
  std::vector<std::string> words =
      strings("data/query_rules.json", {"all", "none", "unless", "requires", "when", "no_fuzzy", "words"});
  auto purposes = strings("data/purposes.json", {"names", "words"});
  words.insert(words.end(), purposes.begin(), purposes.end());
  // The same guard for words, but with ASSERT, so the loop does not run on a list that is too
  // short to prove anything.
  ASSERT_GE(words.size(), 40u);
  for (const std::string& w : words) EXPECT_FALSE(wordRe(w).blank()) << w;
}
