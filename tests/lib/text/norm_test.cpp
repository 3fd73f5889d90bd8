#include "lib/text/norm.h"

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
