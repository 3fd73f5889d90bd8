#include "lib/text/norm.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tivra;

TEST(Nfkc, RealNormalisationKeepingCompatibilityLetters) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"", ""},
      {"타이레놀 500mg", "타이레놀 500mg"},       // ASCII and syllables: unchanged
      {"ㅋㅍㄹ", "ㅋㅍㄹ"},                       // compatibility letters alone stay
      {"5㎎", "5mg"},                             // one-character unit
      {"10㎏", "10kg"},
      {"ＡＢＣ１２", "ABC12"},                    // full-width Latin and digits
      {"ㅋㅍ㎎", "ㅋㅍmg"},                        // letters stay while the unit is normalised
      {"①", "1"},
      {"ﬁ", "fi"},
      {"Ⅳ", "IV"},
      {"e\xCC\x81", "\xC3\xA9"},                // decomposed e + accent composes
      {"\xE1\x84\x80\xE1\x85\xA1", "가"},         // conjoining jamo compose into a syllable
      {"µg", "μg"},                               // micro sign becomes Greek mu
      {"a\xC2\xA0" "b", "a b"},                   // no-break space becomes a space
  };
  for (auto& c : cases) EXPECT_EQ(nfkc(c.in), c.out) << c.in;
}

TEST(Norm, LowersAndStripsSeparators) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"", ""},
      {"Tylenol ER", "tylenoler"},
      {"0.5", "0.5"},
      {"a.b", "ab"},
      {"1.", "1"},
      {".5", "5"},
      {"1..2", "12"},
      {"N-acetyl_cysteine (IV)", "nacetylcysteineiv"},
      {"（주）", "주"},
      {"세토펜 현탁액", "세토펜현탁액"},
      {"5㎎", "5mg"},
      {"ㅇㄴㅍㄹ", "ㅇㄴㅍㄹ"},
      {"ＤＯＰＡＭＩＮＥ", "dopamine"},
      {"İ", "i\xCC\x87"},
      {"ΟΔΟΣ", "οδος"},      // final sigma as JavaScript lower-cases it
      {"a\tb\nc\u3000d", "abcd"},
  };
  for (auto& c : cases) EXPECT_EQ(norm(c.in), c.out) << c.in;
}

TEST(Norm, InvalidBytesDoNotCrash) {
  EXPECT_EQ(norm(std::string("a\xFF" "b", 3)), "a\xEF\xBF\xBD" "b");
}

// norm's quick path (ASCII, Hangul syllables and compatibility letters) gives what the general one
// gives: every text of three pieces from an alphabet of its boundaries, every ASCII character
// between digits, and texts that must take the general path.
TEST(Norm, QuickPathGivesTheGeneralAnswer) {
  const std::vector<std::string> alphabet = {"A", "z", "0", "9", ".", " ", "\t", "\r", "-", "_", "(", ")",
                                             "가", "힣", "ㄱ", "ㆎ", "ㅏ", "\x7F", "Z", "/"};
  for (const auto& a : alphabet)
    for (const auto& b : alphabet)
      for (const auto& c : alphabet) {
        std::string t = a + b + c;
        EXPECT_EQ(norm(t), normGeneral(t)) << t;
      }
  for (int ch = 0; ch < 0x80; ++ch) {
    std::string t = "1" + std::string(1, static_cast<char>(ch)) + ".5";
    EXPECT_EQ(norm(t), normGeneral(t)) << ch;
  }
  const char* others[] = {"가\xEA\xB0", "\xEA\xB0", "가\xFF", "\xE0\x80\x80", "\xED\xA0\x80", "가\xE3\x80\x80나",
                          "ꥠ", "\xE3\x84\xB0", "\xE3\x86\x8F", "\xEA\xB0\x7F", "가（나）", "ＡＢ가", "힤", "퟼"};
  for (const char* t : others) EXPECT_EQ(norm(t), normGeneral(t)) << t;
}
