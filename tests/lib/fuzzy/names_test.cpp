// The typo candidates and known words gathered from a small bundle, and corrections through it.
#include "lib/fuzzy/names.h"

#include <gtest/gtest.h>

#include "../search/sample_search.h"
#include "lib/text/utf16.h"

using namespace tivra;

namespace {
// Builds a small data set and checks which names typoSource gathers from it as correction targets,
// and which words as known ones that need no correction. buildFuzzyIndex makes an index from the
// same data in one go, while FuzzyBuild does it in steps and must give equal answers. Product
// names become targets of rank 1, except those of a high-risk drug, which the potassium chloride
// record provides here.
AppData bundle() {
  AppData d;
  Card c;
  c.title = "고칼륨혈증";
  c.aliases = {"하이퍼칼레미아"};
  c.why = "심전도 변화가 있으면 칼슘";
  d.cards.push_back(c);
  Set s;
  s.name = "감기 (성인)";
  s.aliases = {"상기도감염"};
  s.notes = {"허리가 아프면 진통제"};
  d.sets.push_back(s);
  Drug g;
  g.id = "acetaminophen";
  g.name_ko = "아세트아미노펜";
  g.name_en = "acetaminophen";
  g.aliases = {"타이레놀", "해열제"};
  Product p;
  p.name = "타이레놀정500밀리그램(아세트아미노펜)";
  g.products.push_back(p);
  Product p2;
  // The display text is used in place of this name: 세토펜현탁액 becomes a candidate and "x" does not.
  p2.name = "x";
  p2.display = "세토펜현탁액(아세트아미노펜)";
  g.products.push_back(p2);
  d.drugs.push_back(g);
  Drug k;
  k.id = "inj_potassium_chloride";
  k.name_ko = "염화칼륨";
  k.name_en = "potassium chloride";
  Product kp;
  kp.name = "케이씨엘주";
  k.products.push_back(kp);
  d.drugs.push_back(k);
  d.no_typo = R"({"pairs":[["도파민","도부타민"]]})";
  return d;
}
}  // namespace

TEST(TypoSource, CandidatesInOrderWithRanks) {
  TypoSource src = typoSource(bundle(), {"목감기"}, {"목이 아플 때"});
  std::vector<std::pair<std::string, int>> got;
  for (const TypoCandidate& c : src.candidates) got.emplace_back(c.text, c.rank);
  std::vector<std::pair<std::string, int>> want{
      {"고칼륨혈증", 0}, {"하이퍼칼레미아", 0}, {"상기도감염", 0}, {"감기 ", 0}, {"아세트아미노펜", 0},
      {"acetaminophen", 0}, {"타이레놀", 1},  // the brand stem of a product
      {"해열제", 0}, {"타이레놀정500밀리그램", 1}, {"세토펜현탁액", 1}, {"염화칼륨", 0}, {"potassium chloride", 0},
      {"목감기", 0},  // a high-risk drug's products are left out
  };
  // Whole lists are compared, so order counts as much as rank. Bracketed parts are cut off, which
  // leaves the space in "감기 ", and the phrase passed in comes last.
  EXPECT_EQ(got, want);
  // A word with a particle is known both whole and stripped, as 변화가 and 변화.
  for (const char* w : {"고칼륨혈증", "심전도", "변화가", "변화", "허리가", "허리", "아프면", "진통제", "아세트아미노펜", "아플"})
    EXPECT_NE(std::find(src.known.begin(), src.known.end(), w), src.known.end()) << w;
  EXPECT_EQ(std::find(src.known.begin(), src.known.end(), "타이레놀정"), src.known.end());
}

TEST(TypoSource, IndexCorrectsAgainstTheBundle) {
  FuzzyIndex ix = buildFuzzyIndex(bundle());
  EXPECT_EQ(ix.correct("타이레롤"), "타이레놀");
  EXPECT_EQ(ix.correct("고칼륨혈중"), "고칼륨혈증");
  // This is one vowel away from 케이씨엘주, near enough to be corrected if that name were a target.
  EXPECT_EQ(ix.correct("케이씨엘즈"), std::nullopt);  // high-risk product names are never targets
  EXPECT_EQ(ix.correct("허리가"), std::nullopt);
  EXPECT_TRUE(ix.isNoTypo("도부타민"));
}

// Built a record at a time, the index answers as the one built at once, over the sample's own names
// and near misses of them.
TEST(TypoSource, IndexBuiltInPiecesAnswersAsTheWholeBuild) {
  const AppData& d = test::sampleData();
  std::vector<std::string> phrases{"목감기", "배가 아파요"}, texts{"목이 아플 때", "배가 아플 때"};
  FuzzyIndex whole = buildFuzzyIndex(d, phrases, texts);
  FuzzyBuild build(d, phrases, texts);
  // Starts at 1 because the call that returns true ends the loop without being counted.
  int steps = 1;
  while (!build.step()) ++steps;
  // More steps than drugs shows that the work is really split up.
  EXPECT_GT(steps, static_cast<int>(d.drugs.size()));
  std::unique_ptr<FuzzyIndex> pieces = build.take();
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->size(), whole.size());
  std::vector<std::string> words{"목감기", "배가아파요", "타이레롤", "고칼륨혈중"};
  for (const Drug& g : d.drugs) {
    words.push_back(g.name_ko);
    // In UTF-16 a Hangul syllable is one unit, so the edits below replace or swap whole syllables.
    std::u16string u = toU16(g.name_ko);
    if (u.size() >= 3) words.push_back(toU8(u.substr(0, u.size() - 1) + u'ㅏ'));
    if (u.size() >= 3) words.push_back(toU8(std::u16string{u[1], u[0]} + u.substr(2)));
  }
  for (const std::string& w : words) {
    EXPECT_EQ(pieces->correct(w), whole.correct(w)) << w;
    EXPECT_EQ(pieces->isNoTypo(w), whole.isNoTypo(w)) << w;
  }
}
