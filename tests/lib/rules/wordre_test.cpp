#include "lib/rules/wordre.h"

#include <gtest/gtest.h>

using namespace tivra;

namespace {
bool holds(const char* word, const char* raw) {
  RuleWord w = wordRe(word);
  return w.re && w.re->test(std::string_view(ruleText(raw)));
}
}  // namespace

TEST(WordRe, TextWords) {
  struct { const char* word; const char* raw; bool want; } cases[] = {
      {"피 토", "리피토 복용", false},       // a Hangul word starts a word
      {"피 토", "피토 했어요", true},        // spaces match none
      {"피 토", "피   토", true},           // ... or any run
      {"피토", "피 토", false},             // a word without a space needs none
      {"혈압약 중단", "혈압약  중단 어떻게", true},
      {"열", "열이 나요", true},             // one syllable + particle
      {"열", "열나요", false},               // followed by Hangul
      {"열", "열이나요", false},             // particle followed by Hangul
      {"열", "39도 열", true},               // end of text
      {"열", "열, 기침", true},
      {"asa", "ASA 100", true},             // case-insensitive
      {"혈압 BP", "혈압 bp 높음", true},        // ... after a Hangul start too
      {"정 MG", "두정 mg", false},
      {"asa", "aspirin basal", false},
      {"asa", "xasa", false},               // Latin word start
      {"asa", "asap", false},               // Latin word end
      {"n주", "임신 30주", true},            // n is a number
      {"n주", "임신 3.5주", true},
      {"n주", "임신 몇주", false},
      {"ntg", "NTG 설하", true},             // n next to a Latin letter is a letter
      {"k n", "k 5,5", true},
      {"a+b", "a+b", true},                 // symbols match themselves
      {"  ", "anything", false},            // blank words never hold
  };
  for (auto& c : cases) EXPECT_EQ(holds(c.word, c.raw), c.want) << c.word << " / " << c.raw;
}

TEST(WordRe, DirectionWords) {
  struct { const char* word; const char* label; bool high; } cases[] = {
      {"체온 n(높음)", "체온", true}, {"체온 n(낮음)", "체온", false}, {"Ca n(높음)", "Ca", true},
      {"혈당 n(높음)", "혈당", true},
  };
  for (auto& c : cases) {
    RuleWord w = wordRe(c.word);
    ASSERT_TRUE(w.dirLabel) << c.word;
    EXPECT_EQ(*w.dirLabel, c.label);
    EXPECT_EQ(w.dirHigh, c.high);
    EXPECT_FALSE(w.re);
  }
}

TEST(WordRe, RuleText) {
  EXPECT_EQ(ruleText("  Aspirin\t 100MG \n 복용 "), "aspirin 100mg 복용");
  EXPECT_EQ(ruleText(""), "");
}
