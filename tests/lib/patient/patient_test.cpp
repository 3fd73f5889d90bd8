// The resolved sheet patient, the growth-chart guard, the row filter for a patient, the merge of a
// query's patient into the remaining one, the weight confirmation and the home fields.
#include <gtest/gtest.h>

#include "lib/parse/query.h"
#include "lib/sheet/session.h"
#include "../sheet/shipped.h"

using namespace tivra;
using namespace sheet_fixture;

namespace {
// Two chart rows per sex: P3/P97 of 8/11 (boys) and 7/12 (girls) at 12 months, 10/14 and 9/15 at 24.
const GrowthTable kChart{{{12, 8, 9.5, 11}, {24, 10, 12, 14}}, {{12, 7, 9, 12}, {24, 9, 11.5, 15}}};

// The age is passed directly in months and the remaining fields keep their defaults. Tests that
// need an age with a unit, a height or the newborn word fill a PatientInput themselves.
PatientInput input(OptNum months, OptNum kg, OptText sex = std::nullopt) {
  PatientInput in;
  in.ageMonths = months;
  in.weightKg = kg;
  in.sex = sex;
  return in;
}

// Passing nullopt as the first argument gives a row limited only by its population, or by nothing
// if that is left out too.
Row rowWith(std::optional<AppliesTo> a, OptText population = std::nullopt) {
  Row r;
  r.id = "x";
  r.appliesTo = a;
  r.population = population;
  return r;
}
// The strict upper limit comes before the inclusive one in this helper, since most rows need only
// the first two: months(12, 72) takes 12 but not 72, while months(144, nullopt, 228) takes 228 as
// well.
AppliesTo months(OptNum ge, OptNum lt, OptNum le = std::nullopt) {
  AppliesTo a;
  // Bound is filled by position, with the inclusive upper limit third and the strict one fourth.
  // Swapping them would compile and silently move each limit by one step.
  a.months = Bound{ge, std::nullopt, le, lt};
  return a;
}
}  // namespace

// The bands nest: between P3 and P97 is ok, outside them is orange, and beyond P3 × 0.8 or P97 ×
// 1.2 is red. For ages between two chart rows the limits are interpolated, so P97 for boys at 18
// months is (11 + 14) / 2 = 12.5.
TEST(WeightGuard, Levels) {
  struct Case {
    OptNum months, kg;
    OptText sex;
    const char* level;  // "" for none
  } cases[] = {
      {12, 16, "M", "red"},        // 16 > 11 × 1.2
      {12, 12, "M", "orange"},     // above P97 only
      {12, 12, std::nullopt, "ok"},  // sex unknown: the larger P97 (girls, 12)
      {12, 14, std::nullopt, "orange"},
      {12, 14.5, std::nullopt, "red"},   // above 12 × 1.2
      {12, 6.3, "M", "red"},       // below 8 × 0.8
      {12, 6.4, "M", "orange"},    // exactly the red limit is not below it
      {18, 12.4, "M", "ok"},       // P97 at 18 months: 12.5, halfway
      {18, 12.6, "M", "orange"},
      {18, 15.1, "M", "red"},      // above 12.5 × 1.2 = 15
      {30, 12, "M", ""},           // beyond the chart
      {{}, 12, "M", ""},
      {12, 0, "M", ""},
  };
  for (const auto& c : cases) {
    auto g = weightGuard(&kChart, c.months, c.kg, c.sex);
    // A missing guard is turned into an empty string so that one comparison serves both outcomes.
    // In the message, -1 stands for an age or weight that was not given.
    EXPECT_EQ(g ? g->level : std::string(), c.level) << (c.months ? *c.months : -1) << " " << (c.kg ? *c.kg : -1);
  }
  auto g = weightGuard(&kChart, 12, 10, std::nullopt);
  // With the sex unknown the band is the widest of both charts: the lower P3 is the girls' 7, not
  // the boys' 8.
  EXPECT_EQ(g->p3, 7);
  EXPECT_EQ(g->p97, 12);
  // 7 × 0.8 = 5.6 and, below, 12 × 1.2 = 14.4. Neither product is exact in binary, hence the
  // comparison that allows for rounding.
  EXPECT_DOUBLE_EQ(g->redLo, 5.6);
  EXPECT_DOUBLE_EQ(g->redHi, 14.4);
  // Without a chart there is no guard at all, rather than one with an ok level.
  EXPECT_FALSE(weightGuard(nullptr, 12, 10, std::nullopt));
}

TEST(ResolvePatient, Table) {
  // This is the shipped chart and not kChart, so the expected levels below depend on the shipped
  // data.
  const GrowthTable* chart = &*shipped().growth;
  auto p = resolvePatient(input(48, std::nullopt), chart);
  EXPECT_EQ(p.weightKg, 16);  // 2 × 4 + 8
  EXPECT_EQ(p.weightSource, "추정");
  EXPECT_EQ(p.estimateNote, "APLS 공식");
  EXPECT_EQ(p.ageLabel, "4세");
  // An estimated weight is not checked against the chart.
  EXPECT_FALSE(p.guard);
  EXPECT_FALSE(p.adult);

  p = resolvePatient(input(48, 60), chart);
  EXPECT_EQ(p.weightSource, "실측");
  EXPECT_EQ(p.weightGuard, "red");
  EXPECT_TRUE(p.adult);  // above 40 kg

  // The level and the chart limits are separate results: at 40 years the level can be red while
  // guard, which needs a chart row, stays empty.
  p = resolvePatient(input(480, 151), chart);
  EXPECT_EQ(p.weightGuard, "red");  // no chart applies, but above 150 kg
  EXPECT_FALSE(p.guard);
  // The limit itself is allowed: 150 kg is ok and 151 kg is red.
  p = resolvePatient(input(480, 150), chart);
  EXPECT_EQ(p.weightGuard, "ok");

  // Adult age begins at exactly 180 months, which is 15 years; 179 months is still a child.
  p = resolvePatient(input(180, std::nullopt), chart);
  EXPECT_TRUE(p.adult);
  EXPECT_FALSE(p.weightKg);  // no estimate beyond 155 months
  p = resolvePatient(input(179, std::nullopt), chart);
  EXPECT_FALSE(p.adult);

  PatientInput days;
  days.age = AgeInput{28, "일"};
  p = resolvePatient(days, chart);
  // Day 28 still counts as a neonate and day 29 does not.
  EXPECT_TRUE(p.neonate);
  EXPECT_EQ(p.ageDays, 28);
  // 30.4375 is the mean month, 365.25 / 12. The fraction is kept here, about 0.92, whereas the
  // query parser gives whole months.
  EXPECT_DOUBLE_EQ(*p.ageMonths, 28 / 30.4375);
  days.age = AgeInput{29, "일"};
  EXPECT_FALSE(resolvePatient(days, chart).neonate);

  PatientInput word;
  word.neonateWord = true;
  p = resolvePatient(word, chart);
  EXPECT_TRUE(p.neonate);
  EXPECT_TRUE(p.neonateWord);
  EXPECT_EQ(p.ageLabel, "신생아");

  // With no age the weight decides: below 5 kg means neonate, and 5 kg itself does not.
  EXPECT_TRUE(resolvePatient(input(std::nullopt, 4.9), chart).neonate);
  EXPECT_FALSE(resolvePatient(input(std::nullopt, 5), chart).neonate);

  PatientInput years;
  years.age = AgeInput{2.5, "세"};
  // A height of zero counts as not given, which the last check on this patient confirms.
  years.heightCm = 0;
  p = resolvePatient(years, chart);
  EXPECT_EQ(p.ageMonths, 30);
  EXPECT_EQ(p.ageLabel, "2세 6개월");
  EXPECT_FALSE(p.heightCm);

  // The three units form a closed cycle, so repeated steps return to the first.
  EXPECT_EQ(nextAgeUnit("세"), "개월");
  EXPECT_EQ(nextAgeUnit("개월"), "일");
  EXPECT_EQ(nextAgeUnit("일"), "세");
  EXPECT_EQ(ageToMonths(3, "세"), 36);
  EXPECT_EQ(ageToMonths(18, "개월"), 18);
}

TEST(RowFits, Table) {
  const GrowthTable* chart = &*shipped().growth;
  // This row has two limits, and the weight outranks the age: at 120 months and 20 kg it fits
  // because 20 < 25, although 120 is past 96.
  AppliesTo weightOrAge;
  weightOrAge.kg = Bound{std::nullopt, std::nullopt, std::nullopt, 25};
  weightOrAge.months = Bound{std::nullopt, std::nullopt, std::nullopt, 96};
  AppliesTo neo;
  neo.neonate = true;
  AppliesTo notNeo;
  notNeo.notNeonate = true;
  Row unknownOnly;
  unknownOnly.unknownOnly = true;
  // When only a weight is known, an age range is ignored for a child's weight. For an adult's
  // weight such as 50 kg the range must reach 180 months.
  struct Case {
    Row row;
    PatientInput pt;
    bool fits;
  } cases[] = {
      {rowWith(months(12, 72)), input(std::nullopt, 30), true},   // age range not read below 40 kg
      {rowWith(months(12, 72)), input(std::nullopt, 50), false},
      {rowWith(months(144, std::nullopt, 228)), input(std::nullopt, 50), true},
      {rowWith(months(12, 180)), input(std::nullopt, 50), false},  // lt 180 does not reach 180
      {rowWith(months(12, 181)), input(std::nullopt, 50), true},
      {rowWith(months(12, 72)), input(48, std::nullopt), true},
      {rowWith(months(12, 72)), input(72, std::nullopt), false},
      {rowWith(weightOrAge), input(120, 20), true},  // the weight decides
      {rowWith(weightOrAge), input(120, std::nullopt), false},
      {rowWith(std::nullopt, "adult"), input(48, std::nullopt), false},
      {rowWith(std::nullopt, "peds"), input(48, std::nullopt), true},
      {rowWith(std::nullopt, "adult"), input(std::nullopt, 70), true},
      {rowWith(std::nullopt, "adult"), input(std::nullopt, std::nullopt), true},  // unknown: all rows
      {unknownOnly, input(std::nullopt, std::nullopt), true},
      {unknownOnly, input(48, std::nullopt), false},
      {rowWith(neo), input(std::nullopt, 3), true},
      {rowWith(neo), input(std::nullopt, 6), false},
      {rowWith(notNeo), input(std::nullopt, 3), false},
      {rowWith(notNeo), input(std::nullopt, 6), true},
  };
  // The rows have no names, so a failure reports the index in the table.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(rowFits(cases[i].row, resolvePatient(cases[i].pt, chart)), cases[i].fits) << i;
}

TEST(SheetRowsForPatient, AdultFirstAndVisibleSituations) {
  const GrowthTable* chart = &*shipped().growth;
  const Situation& arrest = *situationById("arrest");
  SheetPatient unknown = resolvePatient({}, chart);
  SheetRows rows = rowsOf(arrest, shownRows(), &unknown);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front()->id, "E-01");  // epinephrine 1 mg first for an unknown patient
  SheetPatient child = resolvePatient(input(48, 16), chart);
  EXPECT_EQ(heroRowOf(arrest, shownRows(), child)->id, "A1-01");
  for (const Row* r : rowsOf(arrest, shownRows(), &child)) EXPECT_NE(r->population, "adult");

  auto ids = [&](const SheetPatient& p) {
    // Each id is followed by a blank, which lets the prefix checks below match a whole id and not
    // the start of a longer one.
    std::string out;
    for (auto* s : visibleSituations(p, shownRows())) out += s->id + " ";
    return out;
  };
  SheetPatient adult = resolvePatient(input(480, 70), chart);
  SheetPatient neonate = resolvePatient(input(std::nullopt, 3), chart);
  // rfind with position 0 can match only at the start, so a result of 0 means the neonate
  // situation comes first.
  EXPECT_EQ(ids(neonate).rfind("neonate ", 0), 0u);
  EXPECT_EQ(ids(adult).find("neonate"), std::string::npos);
  EXPECT_EQ(ids(adult).find("vitals"), std::string::npos);
  EXPECT_NE(ids(child).find("vitals"), std::string::npos);
  EXPECT_EQ(ids(child).find("resp"), std::string::npos);
  EXPECT_EQ(ids(unknown).rfind("arrest ", 0), 0u);
}

TEST(MergePatient, QueryAfterQuery) {
  // Each query takes the same route, from text to Patient to remaining patient, before it is
  // merged.
  auto q = [](const std::string& text) { return remainingOf(parsePatient(text)); };
  RemainingPatient pt = mergePatient({}, q("4세 16kg 남"));
  // A kidney value alone adds to the current patient: age, weight and sex survive.
  pt = mergePatient(pt, q("eGFR 40"));
  EXPECT_EQ(pt.ageMonths, 48);
  EXPECT_EQ(pt.weightKg, 16);
  EXPECT_EQ(pt.sex, "M");
  EXPECT_EQ(pt.egfr, 40);
  pt = mergePatient(pt, q("방광염"));  // no patient words: unchanged
  EXPECT_EQ(pt.egfr, 40);
  // A new weight describes another patient, so the child's age, sex and eGFR must all go. The full
  // comparison that follows would show any leftover.
  pt = mergePatient(pt, q("70kg"));
  EXPECT_EQ(pt, (RemainingPatient{.weightKg = 70}));

  RemainingPatient grandma = mergePatient(pt, q("할머니"));  // an assumed age never joins a weight
  EXPECT_FALSE(grandma.ageMonths);
  EXPECT_EQ(grandma.weightKg, 70);
  // With no patient yet the assumed age is accepted, 65 × 12 = 780 months, and stays marked as
  // estimated.
  RemainingPatient elder = mergePatient({}, q("할머니"));
  EXPECT_EQ(elder.ageMonths, 780);
  EXPECT_TRUE(elder.ageEstimated);
  RemainingPatient cr = mergePatient(pt, q("Cr 1.2"));
  EXPECT_EQ(cr.weightKg, 70);
  EXPECT_EQ(cr.scr, 1.2);

  RemainingPatient preg = mergePatient(pt, q("임신 12주"));
  EXPECT_TRUE(preg.pregnant);
  EXPECT_EQ(preg.gestWeeks, 12);
  EXPECT_EQ(mergePatient(preg, q("수유")).pregnant, true);  // never removed by a query
  // A stated age starts over as well, dropping the 70 kg and the pregnancy.
  RemainingPatient child = mergePatient(preg, q("4세"));
  EXPECT_EQ(child, (RemainingPatient{.ageMonths = 48}));
  // A stated age describes a patient and an assumed one does not, which is why the two merge
  // differently.
  EXPECT_TRUE(describesPatient(q("생후 3일")));
  EXPECT_FALSE(describesPatient(q("할머니")));
}

TEST(PatientSession, ConfirmationFollowsAgeAndWeight) {
  const GrowthTable* chart = &*shipped().growth;
  PatientSession s;
  EXPECT_TRUE(s.empty());
  SheetPatient p30 = resolvePatient(input(48, 30), chart);
  // The signature joins age in months and weight. A missing age leaves its half empty, but without
  // a weight the whole signature is empty.
  EXPECT_EQ(patientSig(p30), "48|30");
  EXPECT_EQ(patientSig(resolvePatient(input(std::nullopt, 30), chart)), "|30");
  EXPECT_EQ(patientSig(resolvePatient(input(480, std::nullopt), chart)), "");
  s.confirm(p30);
  EXPECT_TRUE(s.isConfirmed(p30));
  EXPECT_FALSE(s.isConfirmed(resolvePatient(input(48, 31), chart)));
  // An empty signature never counts as confirmed.
  EXPECT_FALSE(s.isConfirmed(resolvePatient(input(480, std::nullopt), chart)));
  // Both fields are set before the reset so that empty() afterwards proves they are cleared along
  // with the confirmation.
  s.ageUnit = "일";
  s.sex = "F";
  s.reset();
  EXPECT_TRUE(s.empty());
  EXPECT_FALSE(s.isConfirmed(p30));
}

TEST(HomeFields, QueryAndBack) {
  // Field texts are cleaned on the way to a query: "3.7" days is cut to 3 and the comma in "3,2"
  // is read as a decimal point. Zero, negative and non-numeric entries are dropped, and the sex
  // alone makes no query.
  struct Case {
    HomeFields f;
    const char* unit;
    OptText sex;
    const char* want;
  } cases[] = {
      {{"4", "16", ""}, "세", "M", "4세 16kg 남"},
      {{"18", "", ""}, "개월", std::nullopt, "18개월"},
      {{"3.7", "3,2", ""}, "일", std::nullopt, "생후 3일 3.2kg"},
      {{"", "16", "105"}, "세", std::nullopt, "16kg 105cm"},
      {{"0", "-2", "abc"}, "세", "F", ""},
      {{" 2 ", "", ""}, "세", "F", "2세 여"},
  };
  for (const auto& c : cases) EXPECT_EQ(homeQuery(c.f, c.unit, c.sex), c.want);
  // The way back splits a query into field texts, so numbers are compared as strings.
  HomeFields f = homeFieldsOf("생후 3일 3.2kg 50cm 남");
  EXPECT_EQ(f.age, "3");
  EXPECT_EQ(f.unit, "일");
  EXPECT_EQ(f.kg, "3.2");
  EXPECT_EQ(f.cm, "50");
  EXPECT_EQ(f.sex, "M");
  f = homeFieldsOf("18개월 여");
  EXPECT_EQ(f.age, "18");
  EXPECT_EQ(f.unit, "개월");
  EXPECT_EQ(f.sex, "F");
  // Unit letters match in either case, and without an age the unit falls back to years.
  f = homeFieldsOf("16KG");
  EXPECT_EQ(f.unit, "세");
  EXPECT_EQ(f.kg, "16");
  EXPECT_FALSE(f.sex);
  EXPECT_EQ(homeFieldsOf("4세").age, "4");
}
