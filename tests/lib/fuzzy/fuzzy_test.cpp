// Typo correction: distances, word helpers, the look-alike pair file and the corrections of a
// small name list.
#include "lib/fuzzy/distance.h"
#include "lib/fuzzy/index.h"
#include "lib/fuzzy/notypo.h"
#include "lib/fuzzy/words.h"

#include <gtest/gtest.h>

using namespace tivra;

TEST(EditDistance, OptimalAlignmentWithEarlyStop) {
  struct C { std::u16string a, b; int max; bool prefix; int d; } cases[] = {
      {u"abc", u"abc", 1, false, 0},
      {u"abc", u"abd", 1, false, 1},
      {u"abc", u"acb", 1, false, 1},   // neighbour transposition costs 1
      {u"abc", u"ab", 1, false, 1},
      {u"abc", u"abcde", 1, false, 2},  // lengths differ by more than max: max + 1
      {u"abc", u"xyz", 1, false, 2},    // every entry of a row over max: max + 1
      {u"abc", u"xyz", 5, false, 3},
      {u"ca", u"abc", 5, false, 3},     // no double edit of a transposed pair
      {u"abc", u"abcdef", 1, true, 0},  // a beginning of b
      {u"abd", u"abcdef", 1, true, 1},
      {u"abx", u"zzzzzz", 1, true, 2},
      {u"", u"abc", 3, false, 3},
      {u"", u"abc", 1, true, 0},
      {u"abcdef", u"abc", 1, true, 2},   // longer than b by more than max: no beginning of b is near
      {u"abcd", u"abc", 1, true, 1},
  };
  for (auto& c : cases) EXPECT_EQ(editDistance(c.a, c.b, c.max, c.prefix), c.d);
  EXPECT_EQ(allowance(3), 0);
  EXPECT_EQ(allowance(4), 1);
  EXPECT_EQ(allowance(40), 1);
}

TEST(FuzzyWords, InitialsParticlesAndKoreanWords) {
  EXPECT_EQ(firstCho(u"타이레놀"), u"ㅌ");
  EXPECT_EQ(firstCho(u"abc"), u"a");
  EXPECT_EQ(firstCho(u""), u"");
  EXPECT_TRUE(firstInitialOk(u"태이레놀", u"타이레놀"));
  EXPECT_FALSE(firstInitialOk(u"파이레놀", u"타이레놀"));
  EXPECT_FALSE(firstInitialOk(u"타이", u"tylenol"));
  EXPECT_TRUE(firstInitialOk(u"tylenol", u"타이레놀"));
  struct C { const char* in; const char* out; } josa[] = {
      {"허리가", "허리"}, {"병원에서", "병원"}, {"감기예요", "감기"}, {"아이에요", "아이에요"}, {"감기로", "감기"}, {"머리", "머리"},
      {"코가", "코가"},  // one character would remain
      {"가", "가"}, {"", ""}, {"으로", "으로"}, {"열이", "열이"},
  };
  for (auto& c : josa) EXPECT_EQ(stripJosa(std::string_view(c.in)), c.out) << c.in;
  EXPECT_EQ(koreanWords("허리가 아파 X 두통과 열, 가"), (std::vector<std::string>{"허리가", "허리", "아파", "두통과", "두통"}));
  EXPECT_TRUE(koreanWords("abc 1 가").empty());
}

TEST(NoTypoFile, ReadsPairsToleratingBadInput) {
  EXPECT_EQ(readNoTypoPairs(R"({"_about":"x","pairs":[["도파민","도부타민"],["a"],["b",1],"c",["d","e"]]})"),
            (std::vector<NoTypoPair>{{"도파민", "도부타민"}, {"d", "e"}}));
  EXPECT_EQ(readNoTypoPairs(R"([["a","b"]])"), (std::vector<NoTypoPair>{{"a", "b"}}));
  EXPECT_TRUE(readNoTypoPairs("{").empty());
  EXPECT_TRUE(readNoTypoPairs(R"({"pairs":{}})").empty());
  EXPECT_TRUE(readNoTypoPairs("").empty());
  AppData none;
  EXPECT_TRUE(noTypoPairs(none).empty());
}

namespace {
FuzzyIndex sampleIndex() {
  std::vector<TypoCandidate> names{
      {"아모크실", 1}, {"타이레놀 정", 1}, {"타이레놀", 0}, {"감기", 0}, {"머리", 0}, {"도파민", 0}, {"도부타민", 0},
      {"폐종양", 0},   {"세프트리악손", 0}, {"오구멘틴", 1}, {"아모크신", 0}, {"가나다랅", 0}, {"가나다라", 0},
      {"가나다마", 0}, {"ADHA", 0},         {"0.6", 0},      {"가", 0},       {"감기", 1},     {"하나둘셋넷", 0},
      {"하나둘셋", 0}, {"하나둘", 0},
  };
  std::vector<std::string> known{"허리", "두통"};
  std::vector<NoTypoPair> pairs{{"도파민", "도부타민"}, {"가나다라", "가나다마"}, {"x", "x"}, {"", "y"}};
  return FuzzyIndex(names, known, pairs);
}
}  // namespace

TEST(FuzzyIndex, Corrections) {
  FuzzyIndex ix = sampleIndex();
  struct C { const char* token; std::optional<std::string> out; } cases[] = {
      {"타이레롤", "타이레놀"},        // one letter apart after splitting
      {"타이레롤 ", "타이레놀"},
      {"감귀", "감기"},                // five letters
      {"감기", std::nullopt},          // a name itself
      {"머라", "머리"},                // four letters allow one error
      {"허리가", std::nullopt},        // its stem is a known word
      {"두통", std::nullopt},
      {"ADHD", std::nullopt},          // short Latin abbreviation
      {"0.5", std::nullopt},           // digits
      {"도파민주사", std::nullopt},    // begins with a look-alike name
      {"도부타믿", "도부타민"},
      {"가나다바", std::nullopt},      // as close to the chosen name's look-alike partner
      {"가나다락", "가나다라"},        // equal distance: the shorter name
      {"아모크싱", "아모크신"},        // equal distance: the lower rank
      {"폐종", std::nullopt},          // two syllables only beginning a longer name
      {"타이레", std::nullopt},        // exactly the beginning of a name: still being typed
      {"타이레노", std::nullopt},
      {"세트프리악손", "세프트리악손"},  // two neighbouring syllables swapped
      {"세프리악손", "세프트리악손"},    // one syllable missing after the first
      {"프세트리악손", std::nullopt},    // swapped first syllable fails the first-initial test
      {"오멘구틴", std::nullopt},        // the same error against a product name only
      {"하나둘넷", "하나둘셋"},          // a whole-name letter match of rank 0 wins over syllable repairs
      {"하둘셋넷", "하나둘셋넷"},        // one syllable missing: the shortest such name
      {"파이레놀", std::nullopt},        // different first initial
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (auto& c : cases) {
    EXPECT_EQ(ix.correct(c.token), c.out) << c.token;
    // A token turned down without comparing names is never corrected.
    if (!ix.correctable(c.token)) EXPECT_EQ(c.out, std::nullopt) << c.token;
  }
  // Turned down cheaply: a name itself, too short, digits, far longer than every name.
  for (const char* t : {"감기", "두통", "ab", "0.5", "타이레놀타이레놀타이레놀타이레놀타이레놀"}) EXPECT_FALSE(ix.correctable(t)) << t;
  EXPECT_TRUE(ix.correctable("타이레롤"));
  EXPECT_TRUE(ix.isNoTypo("도파민"));
  EXPECT_TRUE(ix.isNoTypo("도 파민 주"));
  EXPECT_FALSE(ix.isNoTypo("도파"));
  EXPECT_FALSE(ix.isNoTypo("x"));  // a pair of one name twice is no pair
  EXPECT_FALSE(ix.isNoTypo("y"));
}
