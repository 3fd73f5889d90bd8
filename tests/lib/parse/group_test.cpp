// Patient groups, age tags and their order, and the token classes of the index.
#include "lib/parse/group.h"
#include "lib/parse/token.h"

#include <gtest/gtest.h>

using namespace tivra;

// An age decides first: up to 143 months is child, 12 to 17 years teen, 18 and over adult. Words
// come next and beat the weight, so "성인 30kg" is adult. Weight is the last resort, with 40 kg as
// the first adult value. "여자아이" must be read as a child although it contains "여자", and "애플" must
// not be taken for "애". When nothing fits, no group is given.
TEST(PatientGroup, AgeThenWordsThenWeight) {
  struct C { const char* raw; const char* group; } cases[] = {
      {"11세", "child"}, {"143개월", "child"}, {"12세", "teen"}, {"17세", "teen"}, {"18세", "adult"},
      {"여자아이 발열", "child"}, {"우리 애가 열", "child"}, {"애 열", "child"}, {"초등학생", "child"},
      {"성인 발열", "adult"}, {"여자 복통", "adult"}, {"병장 두통", "adult"},
      {"20kg", "child"}, {"39.9kg", "child"}, {"40kg", "adult"},
      {"할머니", "adult"}, {"신생아", "child"}, {"타이레놀", ""},
      {"성인 30kg", "adult"}, {"아이 70kg", "child"}, {"애플", ""},
  };
  for (auto& c : cases) EXPECT_EQ(patientGroup(parseQuery(c.raw)).value_or(""), c.group) << c.raw;
}

TEST(AgeMismatch, DrugsAndScopes) {
  Drug plain;
  Drug minAge;
  minAge.min_age_months = 24;
  Drug limit;
  // Both limits are set so that they disagree at 35 months: that age passes the minimum of 6 but
  // not the limit of 36, so the note expected below can come only from the limit.
  limit.age_limit = AgeLimit{36, std::string("금기"), std::nullopt, std::nullopt};
  limit.min_age_months = 6;  // the label's own limit wins
  Drug vague;
  // A limit without a number cannot be compared with an age, so it applies to a child of any or
  // unknown age and leaves adults alone.
  vague.age_limit = AgeLimit{std::nullopt, std::string("안전성 미확립"), std::nullopt, std::nullopt};
  const std::optional<std::string> child = "child", adult = "adult", none;
  EXPECT_EQ(ageMismatch(child, plain, 5), std::nullopt);
  EXPECT_EQ(ageMismatch(child, minAge, 23), "허가 연령 밖");
  EXPECT_EQ(ageMismatch(child, minAge, 24), std::nullopt);
  // With no age there is nothing to compare with 24 months, and an unknown age gives no note.
  EXPECT_EQ(ageMismatch(child, minAge, std::nullopt), std::nullopt);
  EXPECT_EQ(ageMismatch(child, limit, 35), "허가 연령 밖");
  EXPECT_EQ(ageMismatch(child, limit, 36), std::nullopt);
  EXPECT_EQ(ageMismatch(child, vague, std::nullopt), "허가 연령 밖");
  EXPECT_EQ(ageMismatch(adult, vague, 400), std::nullopt);

  // An unset population reads as "all", the scope that gives no note to anyone.
  Set s;
  EXPECT_EQ(ageScope(s), "all");
  s.population = "child";
  EXPECT_EQ(ageScope(s), "child");
  Card c;
  c.population = "adult";
  EXPECT_EQ(ageScope(c), "adult");
  EXPECT_EQ(ageMismatch(child, "adult"), "성인 기준");
  // The note names the scope of the entry, not the group of the patient. A teen is outside the
  // child scope, just as an adult is.
  EXPECT_EQ(ageMismatch(std::optional<std::string>("teen"), "child"), "소아 기준");
  EXPECT_EQ(ageMismatch(adult, "child"), "소아 기준");
  EXPECT_EQ(ageMismatch(adult, "all"), std::nullopt);
  // Without a known patient group no scope is called a mismatch.
  EXPECT_EQ(ageMismatch(none, "adult"), std::nullopt);
}

// Rows with a note go behind those without, and both parts keep their inner order: 1 and 3 have
// notes, so the ids become 2, 4, 1, 3. The small local type shows that ageOrder asks only for an
// ageNote member.
TEST(AgeOrder, TaggedRowsMoveBehindKeepingOrder) {
  struct H { int id; std::optional<std::string> ageNote; };
  std::vector<H> hits{{1, "성인 기준"}, {2, std::nullopt}, {3, "허가 연령 밖"}, {4, std::nullopt}};
  std::vector<int> ids;
  for (const H& h : ageOrder(hits)) ids.push_back(h.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 4, 1, 3}));
}

// A numeric token must end in a digit, so "1." fails, and it carries no unit.
TEST(TokenClasses, NumericStrengthAndStems) {
  EXPECT_TRUE(isNumericToken("12"));
  EXPECT_TRUE(isNumericToken("0.5"));
  EXPECT_FALSE(isNumericToken("1."));
  EXPECT_FALSE(isNumericToken("5mg"));
  // Letter case does not matter, and micrograms are accepted as mcg, ug, the single character ㎍,
  // and with either the micro sign or the Greek letter mu.
  for (const char* t : {"500mg", "0.5MG", "5mcg", "10㎍", "10µg", "10μg", "10ug", "1g", "5ml", "5㎖", "100iu", "10U", "0.9%"})
    EXPECT_TRUE(isStrengthToken(t)) << t;
  // The number and unit have to make up the whole token, so anything before or after them fails.
  // "5kg" fails because kg is a body weight unit, not a strength.
  for (const char* t : {"mg", "5", "5kg", "5mgs", "a5mg"}) EXPECT_FALSE(isStrengthToken(t)) << t;
  // The strength goes first and the dosage form after it, so "타이레놀정500mg" loses "500mg" and then
  // "정". The ending is cut by its spelling alone, which is why "알마겔" becomes "알마". A token made up
  // only of form words or digits leaves an empty stem, so callers must not use the stem as a key
  // without checking it.
  struct C { const char* in; const char* out; } stems[] = {
      {"세토펜현탁액", "세토펜"}, {"타이레놀정500mg", "타이레놀"}, {"부루펜시럽", "부루펜"}, {"코대원건조시럽", "코대원"},
      {"세프트리악손주", "세프트리악손"}, {"알마겔", "알마"}, {"노바스크", "노바스크"}, {"123", ""}, {"", ""},
      {"오메가연질캡슐", "오메가"}, {"주사액", ""},
  };
  for (auto& c : stems) EXPECT_EQ(keyStem(c.in), c.out) << c.in;
}
