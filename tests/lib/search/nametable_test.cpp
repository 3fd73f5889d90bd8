// A name table finished a piece at a time answers every lookup as one finished at once.
#include "lib/search/nametable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tivra;

namespace {

std::string syllable(int i) {
  char32_t c = 0xAC00 + static_cast<char32_t>(i % 11172);
  std::string out;
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

// Every lookup's answer for a word, as one text.
std::string answers(const NameTable& t, const std::string& w) {
  std::string out;
  t.withPrefix(w, [&](uint32_t id) { out += "p" + std::to_string(id); });
  t.containing(w, [&](uint32_t id, size_t at) { out += "c" + std::to_string(id) + "@" + std::to_string(at); });
  t.within(w, 2, [&](uint32_t id) { out += "w" + std::to_string(id); });
  uint32_t id = 0;
  if (t.find(w, &id)) out += "f" + std::to_string(id);
  return out;
}

}  // namespace

TEST(NameTable, FinishedInPiecesAnswersAsFinishedAtOnce) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    std::string n = syllable(i * 7) + syllable(i % 40) + syllable(i % 13);
    if (i % 3 == 0) n += "정" + std::to_string(i % 50) + "mg";
    if (i % 11 == 0) n = "ab" + std::to_string(i);
    names.push_back(n);
  }
  names.push_back("x");
  names.push_back("");
  NameTable once, pieces;
  for (const std::string& n : names) {
    once.add(n);
    pieces.add(n);
  }
  once.finish();
  int steps = 1;
  while (!pieces.finishStep()) ++steps;
  EXPECT_GT(steps, 4);
  ASSERT_EQ(pieces.size(), once.size());
  EXPECT_EQ(pieces.longest(), once.longest());
  std::vector<std::string> words = {"ab", "ab1", "정", "mg", "x", "", "정1", "ab10정"};
  for (size_t i = 0; i < names.size(); i += 97) {
    words.push_back(names[i]);
    words.push_back(names[i].substr(0, 3));
    words.push_back(names[i].substr(3));
    words.push_back(names[i] + names[(i + 1) % names.size()]);
  }
  for (const std::string& w : words) {
    SCOPED_TRACE(w);
    EXPECT_EQ(answers(pieces, w), answers(once, w));
  }
}

// The sorted order and the pair lists against a plain scan of the names: names equal in their first
// eight bytes and apart after them, a name that begins another, bytes above 0x7F, and characters
// outside the basic plane (their pairs differ in the highest bits of the key).
TEST(NameTable, LookupsAgreeWithAPlainScan) {
  std::vector<std::string> names = {
      "아목시실린캡슐", "아목시실린정", "아목시", "아목시실린", "abcdefgh", "abcdefghij", "abcdefgh1",
      "abcdefgg", "ab", "a", "😀정", "정😀", "😀😁", "가😀나", "zz\x7f", "zz\xc2\x80", "정 500mg", "정500mg", "ababab",
      "나나나나", "😀😁😀😁",
  };
  for (int i = 0; i < 300; ++i) names.push_back(syllable(i * 31) + syllable(i % 7) + (i % 5 ? "" : "😀"));
  NameTable t;
  for (const std::string& n : names) t.add(n);
  t.finish();
  auto scanPrefix = [&](const std::string& w) {
    std::vector<std::string> hits;
    for (const std::string& n : names)
      if (n.compare(0, w.size(), w) == 0) hits.push_back(n);
    std::sort(hits.begin(), hits.end());
    return hits;
  };
  auto scanContaining = [&](const std::string& w) {
    std::vector<std::pair<std::string, size_t>> hits;
    for (const std::string& n : names)
      if (size_t at = n.find(w); at != std::string::npos) hits.emplace_back(n, at);
    return hits;
  };
  std::vector<std::string> words = {"", "a", "ab", "abcdefgh", "아목시", "목시", "실린", "😀", "😀정", "정😀", "😀😁",
                                    "zz", "z\xc2\x80", "500", "정 5", "ba", "나나", "😁😀", syllable(31) + syllable(1)};
  for (const std::string& w : words) {
    SCOPED_TRACE(w);
    std::vector<std::string> prefixed;
    t.withPrefix(w, [&](uint32_t id) { prefixed.emplace_back(t.name(id)); });
    EXPECT_EQ(prefixed, scanPrefix(w));
    std::vector<std::pair<std::string, size_t>> containing;
    t.containing(w, [&](uint32_t id, size_t at) { containing.emplace_back(std::string(t.name(id)), at); });
    if (!w.empty()) EXPECT_EQ(containing, scanContaining(w));
  }
}
