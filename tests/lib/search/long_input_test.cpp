// Names found inside a word, and words far longer than any name: the same names as taking every
// part of the word, in time that grows with the word's length, and a search that still answers.
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/search/nametable.h"
#include "lib/text/utf16.h"
#include "../../slowdown.h"
#include "sample_search.h"

namespace tivra {
namespace {

// Every part of w of two or more characters other than w itself that is a name: the plain reading.
std::multiset<uint32_t> everyPart(const NameTable& t, const std::string& w) {
  std::vector<size_t> at;
  for (size_t i = 0; i < w.size(); ++i)
    if ((static_cast<unsigned char>(w[i]) & 0xC0) != 0x80) at.push_back(i);
  at.push_back(w.size());
  std::multiset<uint32_t> out;
  size_t n = at.size() - 1;
  uint32_t id;
  for (size_t a = 0; a < n; ++a)
    for (size_t b = a + 2; b <= n; ++b)
      if (!(a == 0 && b == n) && t.find(w.substr(at[a], at[b] - at[a]), &id)) out.insert(id);
  return out;
}

std::multiset<uint32_t> within(const NameTable& t, const std::string& w) {
  std::multiset<uint32_t> out;
  t.within(w, 2, [&](uint32_t id) { out.insert(id); });
  return out;
}

TEST(NameTableWithin, SameNamesAsEveryPart) {
  NameTable t;
  for (const char* n : {"ab", "abc", "bc", "아세트", "아세트아미노펜", "펜", "미노", "ab아세", "x", "abcabc"}) t.add(n);
  t.finish();
  EXPECT_EQ(t.longest(), 7u);
  for (const char* w : {"abc", "ab", "zabcz", "abcabcabc", "아세트아미노펜정", "아세트아미노펜", "ab아세트", "미노미노미노",
                        "", "a", "\xff\xfe\xeb", "아\xeb\x80세트"}) {
    SCOPED_TRACE(w);
    EXPECT_EQ(within(t, w), everyPart(t, w));
  }
}

TEST(NameTableWithin, SameNamesOverTheSampleIndex) {
  // Words made of the index's own names, glued, cut and repeated.
  const NameTable& names = test::sampleSearch().index().mainCorpus().names;
  std::vector<std::string> words;
  for (uint32_t i = 0; i + 2 < names.size(); i += 3)
    words.push_back(std::string(names.name(i)).append(names.name(i + 1)).append(names.name(i + 2)));
  words.push_back("타이레놀정500mg아세트아미노펜세프트리악손");
  for (const std::string& w : words) {
    SCOPED_TRACE(w);
    ASSERT_EQ(within(names, w), everyPart(names, w));
  }
}

// One word of n characters without spaces, and one line of words, made of the sample's drug names.
std::string longWord(size_t n) {
  std::u16string out;
  const auto& drugs = test::sampleData().drugs;
  for (size_t i = 0; out.size() < n; ++i)
    for (char16_t c : toU16(drugs[i % drugs.size()].name_ko))
      if (c >= 0xAC00 && c <= 0xD7A3) out += c;
  out.resize(n);
  return toU8(out);
}
std::string longLine(size_t n) {
  std::string out;
  const auto& drugs = test::sampleData().drugs;
  for (size_t i = 0; charCount(out) < n; ++i) out += drugs[i % drugs.size()].name_ko + (i % 3 ? " 4세 " : " 500mg ");
  return out;
}

TEST(LongInput, SearchAnswersQuicklyAndTheNextWordStillSearches) {
  SearchPipeline& p = test::sampleSearch().pipeline();
  for (const std::string& q : {longWord(4000), longLine(10000), longWord(10000)}) {
    auto t0 = std::chrono::steady_clock::now();
    PipelineResult r = p.run(q);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Taking every part of a 4,000-character word took a minute and gigabytes; a second is generous.
    EXPECT_LT(s, 2.0 * test::kSlowdown) << charCount(q) << " characters";
    EXPECT_LE(r.hits.size(), SEARCH_LIMIT + DICT_LIMIT + 2);
    PipelineResult next = p.run("타이레놀");
    ASSERT_FALSE(next.hits.empty());
    EXPECT_EQ(next.hits[0].kind, "drug");
  }
}

}  // namespace
}  // namespace tivra
