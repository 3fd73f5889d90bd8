// A search index built a piece at a time answers as the one built at once: looked up before any
// piece, halfway through, or once built; with the dictionary installed into it at any of those points.
#include <gtest/gtest.h>

#include "lib/parse/query.h"
#include "lib/pipeline/result_json.h"
#include "lib/search/index.h"
#include "sample_search.h"

using namespace tivra;
using tivra::test::sampleData;
using tivra::test::sampleDict;

namespace {
const char* const kQueries[] = {"타이레놀", "아세트아미노펜 500", "ㅇㅅㅌ", "세프트리악손 소아", "이부 프로펜", "아나필락시스",
                                "수액 세트", "tylenol", "3세 15kg 아목시실린", "에피"};

std::string answers(const SearchIndex& ix) {
  std::string out;
  for (const char* q : kQueries) {
    for (const Hit& h : ix.search(parseQuery(q))) out += hitJson(h) + "\n";
    for (const Suggestion& s : ix.suggest(parseQuery(q))) out += s.kind + ":" + s.id + "\n";
    for (const std::string& t : ix.joinSpaced(parseQuery(q).tokens)) out += t + " ";
    out += "\n";
  }
  const IndexEntry* e = ix.entry("drug", "acetaminophen");
  out += e ? e->title : "none";
  out += std::to_string(ix.mainCorpus().entries.size()) + " " + std::to_string(ix.setCardNameDrugs().size());
  return out;
}

// Steps a deferred index `steps` times (all when negative); the steps it took.
int stepped(SearchIndex& ix, int steps) {
  int n = 0;
  while ((steps < 0 || n < steps) && !ix.buildStep()) ++n;
  return n;
}
}  // namespace

TEST(SearchIndexBuild, PiecesAnswerAsTheWholeBuild) {
  SearchIndex whole(sampleData());
  EXPECT_TRUE(whole.built());
  const std::string expected = answers(whole);
  SearchIndex full(sampleData(), true);
  const int pieces = stepped(full, -1);
  EXPECT_TRUE(full.built());
  EXPECT_GT(pieces, 100);  // a piece is a record, a drug's products or a name table
  EXPECT_EQ(answers(full), expected);
  for (int steps : {0, 1, 7, pieces / 3, pieces / 2, pieces - 1}) {
    SCOPED_TRACE(steps);
    SearchIndex ix(sampleData(), true);
    stepped(ix, steps);
    EXPECT_FALSE(ix.built());
    EXPECT_EQ(answers(ix), expected);  // the lookup built the rest
    EXPECT_TRUE(ix.built());
  }
}

TEST(SearchIndexBuild, TheDictionaryGoesInAtAnyPointOfTheBuild) {
  SearchIndex whole(sampleData());
  whole.setDict(sampleDict().dict);
  const std::string expected = answers(whole);
  for (int steps : {0, 40}) {
    SearchIndex ix(sampleData(), true);
    stepped(ix, steps);
    ix.setDict(sampleDict().dict);
    EXPECT_EQ(answers(ix), expected);
  }
}
