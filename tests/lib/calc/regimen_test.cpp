// Regimen rules: bands, the age row of the daily maximum, titration, frequency and daily maxima.
#include "lib/calc/regimen.h"

#include <gtest/gtest.h>

#include "fixture.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;
using Opt = std::optional<double>;

// A regimen is fixed when its dose can be read without a weight. A single band with a weight limit
// breaks that, and an empty band list counts as neither fixed nor age-only.
TEST(Regimen, FixedAndAgeOnly) {
  struct { const char* json; bool ageOnly, fixed; } cases[] = {
      {R"({"mg_per_dose": 500})", false, true},
      {R"({"fixed": {"amount": "1회 2방울"}})", false, true},
      {R"({"amount_bands": [{"label": "성인", "amount": 1, "unit": "정"}]})", false, true},
      {R"({"age_bands": [{"label": "2~5세", "min_months": 24, "max_months": 71, "mg_per_dose": 5}]})", true, true},
      {R"({"age_bands": [{"label": "10 kg 이상", "min_kg": 10, "mg_per_dose": 5}]})", false, false},
      {R"({"age_bands": []})", false, false},
      {R"({"mg_per_kg_dose": 10})", false, false},
  };
  for (auto& c : cases) {
    Regimen r = regimenJson(c.json);
    EXPECT_EQ(bandsAgeOnly(r), c.ageOnly) << c.json;
    EXPECT_EQ(regimenIsFixed(r), c.fixed) << c.json;
  }
}

// Both month limits are inclusive, so 35.5 falls between A and B and gets no band. When several
// bands hold, the highest minimum wins whatever the list order: at 200 months C (180) beats D and
// E (144). At 150 months D and E tie, and the first listed is taken.
TEST(Regimen, PickAmountBand) {
  Regimen r = regimenJson(R"({"amount_bands": [
      {"label": "A", "min_months": 12, "max_months": 35, "amount": 5, "unit": "mL"},
      {"label": "B", "min_months": 36, "max_months": 143, "amount": 10, "unit": "mL"},
      {"label": "C", "min_months": 180, "amount": 1, "unit": "정"},
      {"label": "D", "min_months": 144, "amount": 1.5, "unit": "정"},
      {"label": "E", "min_months": 144, "amount": 2, "unit": "정"}]})");
  struct { Opt age, kg; const char* label; } cases[] = {
      {12, nullopt, "A"}, {35, nullopt, "A"}, {35.5, nullopt, ""}, {36, nullopt, "B"}, {143, nullopt, "B"},
      {150, nullopt, "D"}, {200, nullopt, "C"}, {6, nullopt, ""},
      {nullopt, nullopt, "D"},  // open bands only; lowest minimum, first on a tie
      {nullopt, 40, "D"}, {nullopt, 39.9, ""},
  };
  for (auto& c : cases) {
    const AmountBand* b = pickAmountBand(r.amount_bands, c.age, c.kg);
    // A null result is turned into an empty text, so the "no band" cases can sit in the same
    // table.
    EXPECT_EQ(b ? b->label : "", c.label) << c.age.value_or(-1) << " " << c.kg.value_or(-1);
  }
  // Without an age, a band that has an upper limit is not assumed to fit, so the caller must
  // handle a null pointer.
  Regimen none = regimenJson(R"({"amount_bands": [{"label": "A", "min_months": 12, "max_months": 35, "amount": 5}]})");
  EXPECT_EQ(pickAmountBand(none.amount_bands, nullopt, nullopt), nullptr);
}

// A matching age row replaces the whole daily maximum, including the separate limit under 30 kg.
// If that limit of 500 stayed, it would still undercut the row's 600 for a light child.
TEST(Regimen, AgeRowReplacesTheDailyMaximum) {
  Regimen r = regimenJson(R"({"mg_per_kg_dose": 10, "max_mg_per_day": 1600, "max_mg_per_day_under_30kg": 500,
      "max_mg_per_day_by_age": [{"max_months": 71, "mg": 600}, {"min_months": 72, "max_months": 143, "mg": 1200}]})");
  Regimen at48 = regimenAtAge(r, 48);
  EXPECT_EQ(at48.max_mg_per_day, 600);
  EXPECT_FALSE(at48.max_mg_per_day_under_30kg);
  EXPECT_EQ(regimenAtAge(r, 100).max_mg_per_day, 1200);
  Regimen adult = regimenAtAge(r, 200);  // no row holds: unchanged
  EXPECT_EQ(adult.max_mg_per_day, 1600);
  EXPECT_EQ(adult.max_mg_per_day_under_30kg, 500);
  // An unknown age matches no row, not even the one without a minimum.
  EXPECT_EQ(regimenAtAge(r, nullopt).max_mg_per_day, 1600);
  EXPECT_EQ(r.max_mg_per_day, 1600);  // the stored regimen is never changed
}

// A step becomes a full regimen by laying its own dose and frequency over the base regimen; what
// the step doesn't set, such as the daily maximum and the timing, carries over.
TEST(Regimen, TitrationStepsAndDays) {
  Regimen r = regimenJson(R"({"mg_per_dose": 25, "interval_h": 12, "max_times_per_day": 2, "first_dose": 50,
      "repeat_after_days": 7, "max_mg_per_day": 200, "timing": "취침 전",
      "titration": [{"mg_per_dose": 25, "days": 1}, {"mg_per_dose": [50, 75], "times_per_day": 2, "days": [3, 5]},
                    {"mg_per_dose": 100}, {"mg_per_dose": 150, "days": 7}]})");
  // The last argument marks the first step, which alone keeps the loading dose and its repeat day.
  // This step names no frequency, so the base interval stays as well.
  Regimen first = titrationRegimen(r, r.titration[0], true);
  EXPECT_TRUE(first.titration.empty());
  EXPECT_EQ(first.first_dose, 50);
  EXPECT_EQ(first.repeat_after_days, 7);
  EXPECT_TRUE(first.interval_h.present());
  Regimen second = titrationRegimen(r, r.titration[1]);
  EXPECT_FALSE(second.first_dose);
  EXPECT_FALSE(second.repeat_after_days);
  EXPECT_EQ(second.mg_per_dose, NumRange::of(50, 75));
  EXPECT_EQ(second.times_per_day, NumRange::of(2));
  // The step's own twice a day replaces the whole frequency. The base interval and maximum count
  // must go too, or the regimen would hold two competing frequencies.
  EXPECT_FALSE(second.interval_h.present());
  EXPECT_FALSE(second.max_times_per_day);
  EXPECT_EQ(second.max_mg_per_day, 200);
  EXPECT_EQ(second.timing, "취침 전");

  // Each day is a pair of earliest and latest, because a step may last a range of days.
  auto days = titrationSchedule(r.titration);
  ASSERT_EQ(days.size(), 4u);
  EXPECT_EQ(days[0]->start, (Pair{1, 1}));
  EXPECT_EQ(days[0]->end, (Pair{1, 1}));
  EXPECT_EQ(days[1]->after, (Pair{1, 1}));
  EXPECT_EQ(days[1]->start, (Pair{2, 2}));
  // The last day counts as part of the step: starting on day 2, three days end on 2 + 3 - 1 = 4
  // and five days on 2 + 5 - 1 = 6. The next step starts one day later, on 5 to 7.
  EXPECT_EQ(days[1]->end, (Pair{4, 6}));
  EXPECT_EQ(days[2]->start, (Pair{5, 7}));
  // A step without a length has a known start but no end.
  EXPECT_FALSE(days[2]->end);
  EXPECT_FALSE(days[3]);  // after a step without days the day is unknown

  Regimen open = regimenJson(R"({"titration": [{"mg_per_dose": 1, "days": 1}, {"mg_per_dose": 2, "days": 1}, {"mg_per_dose": 3}]})");
  auto od = titrationSchedule(open.titration);
  EXPECT_EQ(od[0]->start.first, 1);
  EXPECT_EQ(od[1]->start.first, 2);
  EXPECT_EQ(od[2]->start.first, 3);
}

// An interval becomes 24 / hours, rounded down: 7 to 9 hours gives 3 and 2 times. The result is
// then held between 1 and the maximum count, so every 48 hours still reads as once and 4~6 times
// with a maximum of 4 becomes 4~4. Zero counts as absent, both for the times and for the interval.
TEST(Regimen, Frequency) {
  struct { const char* json; std::optional<Pair> times; } cases[] = {
      {R"({"times_per_day": 3})", Pair{3, 3}},
      {R"({"times_per_day": [3, 4]})", Pair{3, 4}},
      {R"({"interval_h": [6, 8], "max_times_per_day": 4})", Pair{3, 4}},
      {R"({"interval_h": [4, 6], "max_times_per_day": 4})", Pair{4, 4}},
      {R"({"interval_h": [4, 6]})", Pair{4, 6}},
      {R"({"interval_h": 48})", Pair{1, 1}},
      {R"({"interval_h": [7, 9]})", Pair{2, 3}},
      {R"({"times_per_day": 0, "interval_h": 12})", Pair{2, 2}},
      {R"({"interval_h": 0})", nullopt},
      {R"({})", nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(timesOf(regimenJson(c.json)), c.times) << c.json;
}

// The smallest limit that applies wins, and its wording comes with it. At 16 kg the candidates are
// 40 × 16 = 640, 1600 and 500, so 500 holds; at 10 kg the per-kg limit of 400 is lower still.
// Without a weight only the plain daily maximum can be used.
TEST(Regimen, DailyMaximum) {
  Regimen r = regimenJson(R"({"max_mg_per_kg_day": 40, "max_mg_per_day": 1600, "max_mg_per_day_under_30kg": 500})");
  struct { Opt w; double mg; const char* why; } cases[] = {
      {nullopt, 1600, "1일 최대 1600 mg"}, {70, 1600, "1일 최대 1600 mg"}, {40, 1600, "1일 최대 40 mg/kg"},
      {35, 1400, "1일 최대 40 mg/kg"}, {16, 500, "30 kg 미만 1일 최대 500 mg"}, {10, 400, "1일 최대 40 mg/kg"},
      {12.5, 500, "1일 최대 40 mg/kg"},  // 500 = 500: the earlier candidate wins
  };
  for (auto& c : cases) {
    auto cap = dailyCapMg(r, c.w);
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->mg, c.mg) << c.w.value_or(-1);
    EXPECT_EQ(cap->why, c.why) << c.w.value_or(-1);
  }
  EXPECT_FALSE(dailyCapMg(regimenJson(R"({"mg_per_dose": 5})"), 70));
  // A maximum of 0 means that none is given, not that nothing may be taken.
  EXPECT_FALSE(dailyCapMg(regimenJson(R"({"max_mg_per_day": 0})"), 70));
  // The reason quotes the stored per-kg figure, so an inexact weight can't leak into the text.
  EXPECT_EQ(dailyCapMg(regimenJson(R"({"max_mg_per_kg_day": 7.5})"), 0.1 * 3)->why, "1일 최대 7.5 mg/kg");
}

// The first dose uses up both one of the times and its own amount: with 800 of 1200 mg gone, 400
// mg is left for one more dose, 2 in total. A result of 0 means that even one dose is over the
// maximum. A zero dose or a missing maximum leaves the requested count as it is.
TEST(Regimen, TimesWithinDailyMaximum) {
  Regimen r1200 = regimenJson(R"({"max_mg_per_day": 1200})");
  Regimen u30 = regimenJson(R"({"max_mg_per_day_under_30kg": 500})");
  Regimen none = regimenJson(R"({})");
  struct { double times, dose; const Regimen* r; Opt w, first; double n; } cases[] = {
      {4, 400, &r1200, nullopt, nullopt, 3}, {3, 400, &r1200, nullopt, nullopt, 3},
      {4, 130, &u30, 20, nullopt, 3}, {4, 130, &u30, 30, nullopt, 4}, {4, 1300, &r1200, nullopt, nullopt, 0},
      {4, 400, &r1200, nullopt, 1300, 0}, {4, 400, &r1200, nullopt, 800, 2}, {4, 300, &r1200, nullopt, 600, 3},
      {4, 0, &r1200, nullopt, nullopt, 4}, {4, 900, &none, nullopt, nullopt, 4},
      {3, 1200.0 / 3, &r1200, nullopt, nullopt, 3},  // 400.00000000000006 × 3 still fits within 1e-9
  };
  for (auto& c : cases) EXPECT_EQ(timesWithinDailyCap(c.times, c.dose, *c.r, c.w, c.first), c.n) << c.times << "×" << c.dose;
}

// Liquids round down to half a millilitre (1000 / 24 = 41.67 becomes 41.5), and a result of zero
// gives no answer. Tablets are not rounded: 5 / 2 = 2.5 is fine when halves are allowed, but 5 / 3
// or half a capsule gives no answer.
TEST(Regimen, DailyMaximumInProductUnits) {
  Product cap2 = productJson(R"({"name": "캡슐", "unit_mg": 2})");
  Product tab2 = productJson(R"({"name": "정", "unit_mg": 2})");
  Product tab3 = productJson(R"({"name": "정", "unit_mg": 3})");
  Product syrup = productJson(R"({"name": "시럽", "mg_per_ml": 24})");
  Product empty = productJson(R"({"name": "?", "unit_mg": 0})");
  struct { double cap; const Product* p; bool whole; Opt ml, tabs; bool none; } cases[] = {
      {16, &cap2, true, nullopt, 8, false}, {5, &tab2, false, nullopt, 2.5, false}, {5, &cap2, true, nullopt, nullopt, true},
      {5, &tab3, false, nullopt, nullopt, true}, {1200, &syrup, false, 50, nullopt, false},
      {1000, &syrup, false, 41.5, nullopt, false}, {10, &syrup, false, nullopt, nullopt, true},
      {0, &tab2, false, nullopt, nullopt, true}, {5, nullptr, false, nullopt, nullopt, true},
      {1, &tab2, false, nullopt, 0.5, false}, {5, &empty, false, nullopt, nullopt, true},
  };
  for (auto& c : cases) {
    auto got = dailyCapInProduct(c.cap, c.p, c.whole);
    EXPECT_EQ(!got, c.none) << c.cap;
    // An empty result has no fields to compare, and reading them would dereference an empty
    // optional.
    if (!got) continue;
    EXPECT_EQ(got->ml, c.ml) << c.cap;
    EXPECT_EQ(got->tablets, c.tabs) << c.cap;
  }
}

// The names are taken from the message wording, so a changed message can change the result.
// Mentioning age or weight is not enough: the text must ask for it, and a contraindication text
// yields nothing even when it asks. Age comes before weight.
TEST(Regimen, MissingInputNames) {
  using V = std::vector<std::string>;
  struct { const char* text; V out; } cases[] = {
      {"", {}}, {"나이·체중 입력 필요", {"나이", "체중"}}, {"나이 입력 필요", {"나이"}}, {"체중 입력 필요", {"체중"}},
      {"12세 미만", {}}, {"체중 기반 용량 — 체중을 입력하세요", {"체중"}},
      {"연령 구간표 약물 — 나이를 입력하세요 (예: 5세, 18개월)", {"나이"}},
      {"12세 미만 용법 — 나이나 체중을 입력하세요", {"나이", "체중"}},
      {"금기 · 2세 미만 — 나이를 입력하세요", {}}, {"12세 미만 — 이 용법의 대상 연령 아님", {}},
      {"해당 체중 구간 없음 (허가 범위 밖)", {}}, {"체중만 넣으면", {"체중"}}, {"나이와 체중을 넣어 주세요", {"나이", "체중"}},
      {"계산 규칙 없음", {}}, {"이 제품은 다른 함량 · 제형 — 다른 요법", {}},
  };
  for (auto& c : cases) EXPECT_EQ(missingOfText(c.text), c.out) << c.text;
}
