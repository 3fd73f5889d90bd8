// Personal-data checks: registration numbers, mobile numbers and chart numbers, through the
// normalisations that keep look-alike and invisible characters from hiding them.
#include "account/pii.h"

#include <gtest/gtest.h>

using namespace tivra::account;

TEST(Pii, RegistrationNumbers) {
  struct { const char* text; bool rrn; } cases[] = {
      {"900101-1234567", true},
      {"환자 900101-2234567 문의", true},
      {"900101 - 3234567", true},
      {"900101.4234567", true},
      {"900101~/_5234567", true},
      {"9001011234567", true},
      {"９００１０１－１２３４５６７", true},  // full-width digits and hyphen
      {"900101—8234567", true},               // a dash-like character
      {"900101-0234567", false},              // the seventh digit 0 or 9 is no registration number
      {"900101-9234567", false},
      {"90010-1234567", false},
      {"900101-123456", false},
  };
  for (auto& c : cases) EXPECT_EQ(hasRrn(c.text), c.rrn) << c.text;
}

TEST(Pii, InvisibleSeparatorsDoNotHideANumber) {
  std::string hidden = "9001\u206301-1234567";  // U+2063 between the digits
  EXPECT_FALSE(hasRrn(hidden));                  // the normalisation alone keeps it
  EXPECT_TRUE(questionPii(hidden));              // the check copy removes it
  EXPECT_TRUE(questionPii("010\u200b1234\u200b5678"));
  EXPECT_TRUE(questionPii("010\u2800-1234-5678"));  // the braille blank
}

TEST(Pii, MobileNumbers) {
  struct { const char* text; bool phone; } cases[] = {
      {"010-1234-5678", true},
      {"010 1234 5678", true},
      {"010.1234.5678", true},
      {"01012345678", true},
      {"011-123-4567", true},
      {"보호자 010/1234/5678로", true},
      {"(010) 1234-5678", true},
      {"+82 10-1234-5678", true},
      {"+82 (0)10 1234 5678", true},
      {"82-10-1234-5678", true},
      {"０１０－１２３４－５６７８", true},
      {"1201012345678", false},  // inside a longer run of digits
      {"0101234567899", false},
      {"012-1234-5678", false},
      {"02-123-4567", false},
  };
  for (auto& c : cases) EXPECT_EQ(hasPhone(c.text), c.phone) << c.text;
}

TEST(Pii, ChartNumbers) {
  struct { const char* text; bool chart; } cases[] = {
      {"환자번호 1234", false},
      {"환자번호 12345", true},
      {"환자 번호: 12345", true},
      {"등록번호#123456", true},
      {"차트 번호 99999", true},
      {"병록번호.12345", true},
      {"MRN 12345", true},
      {"mrn:12345", true},
      {"Mrn #99999", true},
      {"chart no. 12345", true},
      {"CHART# 12345", true},
      {"chart 12345", false},
      {"환자번호 ：１２３４５", true},
  };
  for (auto& c : cases) EXPECT_EQ(hasChartNo(c.text), c.chart) << c.text;
  EXPECT_TRUE(questionPii("환자번호 12345 아이 해열제"));
  EXPECT_FALSE(questionPii("아세트아미노펜 15 mg/kg 4시간마다 맞나요?"));
}

TEST(Pii, Normalisations) {
  EXPECT_EQ(normForCheck("１２\u3161３"), "12-3");  // U+3161 becomes U+1173 under NFKC, a dash
  EXPECT_EQ(normForCheck("a\u00adb\u200bc\u2060d\ufeffe"), "abcde");
  EXPECT_EQ(normForCheck("a\u2015b\u00b7c\u22c5d"), "a-b-c-d");
  EXPECT_EQ(normalizeDigits("  １２３\u3000\u00a0４５６\t"), "123 456");
  EXPECT_EQ(normalizeDigits("1 2  3"), "1 2 3");
  EXPECT_EQ(stripInvisible("a\u2028b\u0085c\u200bd\x01" "e\tf"), "a\nb\ncd" "e\tf");
  EXPECT_EQ(stripInvisible("a\x01" "b", {true, U""}), "a\x01" "b");
  EXPECT_EQ(stripInvisible("a\tb\nc", {false, U""}), "abc");
  EXPECT_EQ(stripInvisible("ok\ufe0f\U000E0041"), "ok\ufe0f");
  EXPECT_EQ(checkCopy("ok\ufe0f"), "ok");
  size_t n = 0;
  for (const auto& r : kInvisibleRanges) n += r.last - r.first + 1;
  EXPECT_EQ(n, 4208u);
}
