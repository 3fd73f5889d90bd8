// Hangul letters, initial-consonant forms, the 2-set composing automaton and the layout repair.
#include "lib/hangul/keyboard.h"
#include "lib/hangul/letters.h"

#include <gtest/gtest.h>

using namespace tivra;

TEST(HangulLetters, ChosungJamoAndConsonantOnly) {
  EXPECT_EQ(chosung("타이레놀 500mg"), "ㅌㅇㄹㄴ 500mg");
  EXPECT_EQ(chosung("ㅋ가힣"), "ㅋㄱㅎ");
  EXPECT_EQ(jamo("감기"), "ㄱㅏㅁㄱㅣ");
  EXPECT_EQ(jamo("감귀"), "ㄱㅏㅁㄱㅟ");  // a compound vowel is one letter
  EXPECT_EQ(jamo("닭 A"), "ㄷㅏㄺ A");    // so is a double final
  EXPECT_EQ(jamo("힣"), "ㅎㅣㅎ");
  EXPECT_EQ(jamo(""), "");
  EXPECT_TRUE(isChosungOnly("ㅇㄴㅍㄹㅅㅅ"));
  EXPECT_TRUE(isChosungOnly("ㄳㅎ"));
  EXPECT_FALSE(isChosungOnly("ㅇ"));
  EXPECT_FALSE(isChosungOnly("ㅇㅏ"));
  EXPECT_FALSE(isChosungOnly("ㅇ가"));
  EXPECT_FALSE(isChosungOnly(""));
}

TEST(ComposeJamo, TwoSetAutomaton) {
  struct C { const char* keys; const char* out; } cases[] = {
      {"dkssud", "안녕"},   // ㄴ+ㄴ is no double final: the second ㄴ starts a syllable
      {"rkrt", "갃"},       // double final ㄳ
      {"rkrtk", "각사"},    // a vowel splits it: ㅅ starts the next syllable
      {"rt", "ㄱㅅ"},       // consonants alone compose nothing
      {"rkEk", "가따"},     // ㄸ cannot be a final
      {"dhk", "와"},        // compound vowel
      {"dml", "의"},
      {"rkfr", "갉"},
      {"rkfrk", "갈가"},
      {"k", "ㅏ"},          // a vowel alone stays a letter
      {"kr", "ㅏㄱ"},
      {"gks rmf", "한 글"}, // other characters flush and pass through
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(qwertyToHangul(c.keys), c.out) << c.keys;
  EXPECT_EQ(composeJamo("ㄱㅏㄴㅏ"), "가나");
  EXPECT_EQ(composeJamo("ㅎㅏㄴ1ㄱㅡㄹ"), "한1글");
  EXPECT_EQ(qwertyToHangul("QWERTOP"), "ㅃㅉㄸㄲ썌ㅖ");  // shifted keys
  EXPECT_EQ(qwertyToHangul("GKS"), "한");  // other capitals read as their lower-case keys
}

TEST(ConvertQwertyQuery, RunsThatComposeAreReplaced) {
  struct C { const char* in; std::optional<std::string> out; } cases[] = {
      {"zbvmfls", "큐프린"},
      {"xkdlfpshf 500mg", "타이레놀 500mg"},
      {"5y xkdlfpshf", "5y 타이레놀"},  // an age word before the run stays
      {"xkdlfpshf 10kg IV", "타이레놀 10kg IV"},
      {"mg", std::nullopt},
      {"IV", std::nullopt},
      {"po", std::nullopt},
      {"rt", std::nullopt},  // only consonant keys: stays as typed
      {"타이레놀", std::nullopt},
      {"", std::nullopt},
      {"rt gks", "rt 한"},
  };
  for (auto& c : cases) EXPECT_EQ(convertQwertyQuery(c.in), c.out) << c.in;
}
