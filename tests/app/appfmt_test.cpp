// The controller's shared formatting functions, with the boundaries of their rules.
#include "app/appfmt.h"

#include <gtest/gtest.h>

namespace tivra::appfmt {
namespace {

TEST(AppFmt, MilligramAmountsChooseTheirUnitAtTheBoundaries) {
  struct Case {
    double mg;
    const char* want;
  };
  // Both boundaries belong to the larger unit: 1000 mg prints as grams and 1 mg stays in
  // milligrams. Rounding to two decimals follows the conversion, so 4000/3 mg becomes 1.333 g and
  // prints "1.33 g".
  const Case cases[] = {
      {1500, "1.5 g"},    {1000, "1 g"},        {999.5, "999.5 mg"},  {1, "1 mg"},
      {0.999, "999 mcg"}, {0.25, "250 mcg"},    {10.0 / 3, "3.33 mg"}, {1.0 / 3, "333.33 mcg"},
      {2500.0 / 3, "833.33 mg"}, {4000.0 / 3, "1.33 g"}, {0.0005, "0.5 mcg"}, {12.345, "12.35 mg"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmtMg(c.mg), c.want) << c.mg;
  EXPECT_EQ(trim(1.23456), "1.235");
  EXPECT_EQ(trim(2.0), "2");
  // In binary floating point 1.005 * 100 falls just below 100.5, so it rounds down to 100.
  EXPECT_EQ(round2(1.005), 1);  // as Math.round(1.005 * 100) / 100 gives
  // -0.125 * 100 is exactly -12.5; std::round would go away from zero and give -0.13.
  EXPECT_EQ(round2(-0.125), -0.12);  // halves go up, toward +infinity
}

TEST(AppFmt, TextsAndWords) {
  EXPECT_EQ(fmtDate("20261217"), "2026-12-17");
  // Seven-character inputs come back unchanged, while an empty one becomes a dash.
  EXPECT_EQ(fmtDate("2026-12"), "2026-12");
  EXPECT_EQ(fmtDate(""), "—");
  EXPECT_EQ(fmtDate("2026121"), "2026121");
  for (auto [k, w] : {std::pair{"card", "응급"}, {"set", "세트"}, {"dict", "사전"}, {"tool", "도구"}, {"supply", "처치"},
                      {"drug", "약물"}, {"other", "약물"}})
    EXPECT_EQ(kindLabel(k), w) << k;
  // The "/kg" goes in before the existing slash, or at the end when there is none.
  EXPECT_EQ(perKgUnit("U/h"), "U/kg/h");
  EXPECT_EQ(perKgUnit("mcg/min"), "mcg/kg/min");
  EXPECT_EQ(perKgUnit("mg/일"), "mg/kg/일");
  EXPECT_EQ(perKgUnit("mg"), "mg/kg");
  // The text is escaped, but the inserted break after "~" must remain real markup.
  EXPECT_EQ(rangeBreak("0.5~1 <mg>"), "0.5~<wbr>1 &lt;mg&gt;");
  // A trailing "수화물" is ignored when a salt name precedes it; with none, the result is plain "염".
  for (auto [in, want] : {std::pair{"케타민염산염", "염산염"}, {"노르에피네프린타르타르산염", "타르타르산염"},
                          {"타르타르산염수화물", "타르타르산염"}, {"모르핀황산염수화물", "황산염"},
                          {"아목시실린수화물", "염"}, {"세프트리악손나트륨", "세프트리악손나트륨"}, {"", "염"}})
    EXPECT_EQ(saltShort(in), want) << in;
  EXPECT_EQ(onTopTitle(true), "항상 위에 고정 (켜짐)");
  EXPECT_EQ(onTopTitle(false), "항상 위에 고정 (꺼짐)");
}

}  // namespace
}  // namespace tivra::appfmt
