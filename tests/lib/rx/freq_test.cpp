// Frequency words of prescription lines and their fit to the daily maximum, including the rule that
// only a once-a-day regimen is ever written as a single dose.
#include <gtest/gtest.h>

#include "rx_fixture.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;
using std::optional;
using std::string;

namespace {
// Each fragment is pasted between square brackets as an array element, so it must be a complete
// JSON object. The default product is a 100 mg tablet, which matches the 100 mg doses in the
// wording table.
Drug oralWith(const string& regimen, const string& product = R"({"name": "엑스정", "unit_mg": 100})") {
  return drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [)" + regimen + R"(], "products": [)" +
                  product + "]}");
}
}  // namespace

// The interval rows show when hours turn into a plain count: 4 to 6 hours stays an interval, 24
// hours reads as once a day, and 168 hours (7 × 24) reads as once a week. The 24-hour row also
// carries a limit of 1 a day, which adds nothing to the text.
TEST(RxFreq, Wording) {
  struct Case {
    const char* what;
    string regimen;
    string freq;
    // nullopt means the line has no course length at all. A one-day course given once expects
    // nullopt, because the single-dose wording already covers it, while the same course given
    // twice a day expects "1일".
    optional<string> days;
  } cases[] = {
      {"times a day with timing and days", R"({"id": "a", "mg_per_dose": 100, "times_per_day": 3, "timing": "식후", "duration_days": [3, 5]})",
       "1일 3회 식후", "3~5일"},
      {"times range", R"({"id": "a", "mg_per_dose": 100, "times_per_day": [2, 3]})", "1일 2~3회", nullopt},
      {"as needed with times", R"({"id": "a", "mg_per_dose": 100, "times_per_day": [1, 3], "prn": true})", "1일 1~3회 필요시", nullopt},
      {"interval with a limit", R"({"id": "a", "mg_per_dose": 100, "interval_h": [4, 6], "max_times_per_day": 5, "prn": true})",
       "4~6시간 간격 필요시 (하루 5회까지)", nullopt},
      {"interval of a day or more has no limit words", R"({"id": "a", "mg_per_dose": 100, "interval_h": 24, "max_times_per_day": 1})",
       "1일 1회", nullopt},
      {"weekly interval", R"({"id": "a", "mg_per_dose": 100, "interval_h": 168})", "주 1회", nullopt},
      {"once by label", R"j({"id": "a", "label": "크룹 (1회)", "mg_per_dose": 100, "times_per_day": 1, "timing": "아침"})j", "1회 아침", nullopt},
      {"once by one day", R"({"id": "a", "mg_per_dose": 100, "times_per_day": 1, "duration_days": 1})", "1회", nullopt},
      {"once, repeated", R"({"id": "a", "mg_per_dose": 100, "times_per_day": 1, "duration_days": 1, "repeat_after_days": 14})",
       "1회, 14일 뒤 1회 더", nullopt},
      // Given twice a day: never "1회", whatever the label or the one-day course says.
      {"twice a day for one day", R"({"id": "a", "mg_per_dose": 100, "times_per_day": 2, "duration_days": 1})", "1일 2회", "1일"},
      {"twice a day labelled (1회)", R"j({"id": "a", "label": "예방 (1회)", "mg_per_dose": 100, "times_per_day": 2, "duration_days": 1})j",
       "1일 2회", "1일"},
      {"one to two a day for one day", R"({"id": "a", "mg_per_dose": 100, "times_per_day": [1, 2], "duration_days": 1})", "1일 1~2회", "1일"},
      {"as needed only", R"({"id": "a", "mg_per_dose": 100, "prn": true, "timing": "설사 후"})", "설사 후 필요시", nullopt},
      {"timing only", R"({"id": "a", "mg_per_dose": 100, "timing": "취침 전"})", "취침 전", nullopt},
      {"nothing", R"({"id": "a", "mg_per_dose": 100})", "", nullopt},
  };
  // The patient is 360 months (30 years) old and weighs 60 kg in every row, so differences in the
  // text come from the regimen alone.
  for (const auto& c : cases) {
    RxLine l = lineOf(oralWith(c.regimen), rxP(360, 60));
    // A blocked line ends the test here, since comparing its frequency text would say nothing
    // about the wording rules.
    ASSERT_FALSE(l.blocked) << c.what;
    EXPECT_EQ(l.freq, c.freq) << c.what;
    EXPECT_EQ(l.days, c.days) << c.what;
  }
}

TEST(RxFreq, AmountBandsAndFluids) {
  // The band starts at 144 months, so the 360-month patient falls in it and takes its amount, unit
  // and times. The timing sits on the regimen outside the band and must still reach the line.
  Drug banded = oralWith(R"({"id": "a", "timing": "식후", "amount_bands": [{"label": "성인", "min_months": 144, "amount": 1,
      "unit": "포", "times_per_day": 3, "max_amount_per_day": 6}]})");
  RxLine b = lineOf(banded, rxP(360, 60));
  EXPECT_EQ(b.amount, "1포");
  // Three doses of 1 make 3 a day, below the maximum of 6, yet the maximum is still stated, in the
  // band's own unit.
  EXPECT_EQ(b.freq, "1일 3회 식후 (1일 최대 6포)");
  // 20 mL/kg × 18 kg gives the 360 mL. The regimen has no times per day, so the frequency field
  // carries the infusion time instead.
  Drug fluid = drugJson(R"({"id": "fluid", "route": "IV", "regimens": [{"id": "b", "ml_per_kg": 20, "over_hours": 1}]})");
  RxLine f = lineOf(fluid, rxP(60, 18));
  EXPECT_EQ(f.amount, "360 mL");
  EXPECT_EQ(f.freq, "1시간에 걸쳐");
}

// The daily maximum divided by the dose gives the highest count that fits: 1200 / 400 = 3 lowers a
// limit of 4, 1200 / 300 = 4 keeps it, and 1500 / 500 = 3 supplies a missing one. If even the
// lowest count is too much, as with 400 mg × 3 against 300 mg, the times stay and the maximum is
// written beside them.
TEST(RxFreq, DailyMaximumLowersTimesOrIsStated) {
  struct Case {
    const char* what;
    string regimen;
    string product;
    string freq;
  } cases[] = {
      {"interval limit lowered", R"({"id": "a", "mg_per_dose": 400, "interval_h": [6, 8], "max_times_per_day": 4, "max_mg_per_day": 1200})",
       R"({"name": "엑스정400밀리그램", "unit_mg": 400})", "6~8시간 간격 (하루 3회까지)"},
      {"interval limit kept", R"({"id": "a", "mg_per_dose": 300, "interval_h": [6, 8], "max_times_per_day": 4, "max_mg_per_day": 1200})",
       R"({"name": "엑스정300밀리그램", "unit_mg": 300})", "6~8시간 간격 (하루 4회까지)"},
      {"interval without limit gets one", R"({"id": "a", "mg_per_dose": 500, "interval_h": [6, 8], "max_mg_per_day": 1500})",
       R"({"name": "엑스정500밀리그램", "unit_mg": 500})", "6~8시간 간격 (하루 3회까지)"},
      {"times range narrowed", R"({"id": "a", "mg_per_dose": 400, "times_per_day": [2, 4], "max_mg_per_day": 1200})",
       R"({"name": "엑스정400밀리그램", "unit_mg": 400})", "1일 2~3회"},
      {"times below the range", R"({"id": "a", "age_bands": [{"label": "성인", "min_months": 144, "mg_per_dose": 400, "times_per_day": 3}], "max_mg_per_day": 300})",
       R"({"name": "엑스정400밀리그램", "unit_mg": 400})", "1일 3회 (하루 최대 300 mg)"},
      {"grams in the maximum", R"({"id": "a", "mg_per_dose": 1000, "times_per_day": [3, 4], "max_mg_per_day": 2000})",
       R"({"name": "엑스정500밀리그램", "unit_mg": 500})", "1일 3~4회 (하루 최대 2 g)"},
  };
  for (const auto& c : cases) {
    RxLine l = lineOf(oralWith(c.regimen, c.product), rxP(360, 60));
    // The streamed reason is evaluated on failure alone, so the optional is dereferenced just when
    // it holds a value.
    ASSERT_FALSE(l.blocked) << c.what << ": " << *l.blocked;
    EXPECT_EQ(l.freq, c.freq) << c.what;
  }
}

TEST(RxFreq, FirstDoseAsNeededGetsTheMaximumInProductUnits) {
  // Two capsules first, then one after each loose stool; 16 mg a day of 2 mg capsules.
  Drug lop = oralWith(R"({"id": "a", "mg_per_dose": 2, "first_dose": 4, "max_mg_per_day": 16, "prn": true})",
                      R"({"name": "엑스캡슐2밀리그램", "unit_mg": 2})");
  RxLine l = lineOf(lop, rxP(360, 60));
  EXPECT_EQ(l.amount, "처음 2캡슐, 이후 1캡슐");
  // 16 mg a day / 2 mg per capsule gives 8 capsules. The limit counts capsules rather than doses,
  // because the first dose takes two of them.
  EXPECT_EQ(l.freq, "필요시 (하루 8캡슐까지)");
  EXPECT_EQ(l.first->amount, "2캡슐");
  EXPECT_EQ(l.first->mg, "4 mg");
  Drug syrup = oralWith(R"({"id": "a", "mg_per_dose": 2, "first_dose": 4, "max_mg_per_day": 16, "prn": true})",
                        R"({"name": "엑스시럽", "mg_per_ml": 0.2})");
  // The same 16 mg in a syrup of 0.2 mg/mL is 16 / 0.2 = 80 mL, so the limit follows the product's
  // unit.
  EXPECT_EQ(lineOf(syrup, rxP(360, 60)).freq, "필요시 (하루 80 mL까지)");
  // Without a first dose the as-needed words stand.
  Drug plain = oralWith(R"({"id": "a", "mg_per_dose": 2, "max_mg_per_day": 16, "prn": true})",
                        R"({"name": "엑스캡슐2밀리그램", "unit_mg": 2})");
  EXPECT_EQ(lineOf(plain, rxP(360, 60)).freq, "필요시");
}
