// The label's minimum age: the quoted phrase and the basis that decides whether it blocks.
#include "lib/label/age.h"

#include <gtest/gtest.h>

#include "lib/data/records.h"

using namespace tivra;

// Cuts the age phrase out of a label sentence and settles a drug's minimum age. minAgeOf takes
// age_limit when it has months, otherwise min_age_months.
TEST(Age, ClauseFromTheLabelSentence) {
  struct { const char* quote; const char* out; } cases[] = {
      {"12세 미만의 소아에는 투여하지 말 것", "12세 미만의 소아"}, {"6개월 이하 영아", "6개월 이하"},
      {"생후 2 주 미만의 신생아", "2 주 미만"}, {"만 2세미만", "2세미만"}, {"15세 이상의 청소년 및 성인", "15세 이상의 청소년"},
      {"소아에 대한 안전성 미확립", ""}, {"", ""}, {"30일 이상의 영아", "30일 이상의 영아"},
  };
  // A leading 만 or 생후 is left out. The group is kept when 의 joins it, so "6개월 이하 영아" loses 영아, and
  // a sentence without an age gives an empty text.
  for (auto& c : cases) EXPECT_EQ(ageClause(c.quote), c.out) << c.quote;
}

TEST(Age, MinAgeOfPrefersTheLabelLimit) {
  Drug d;
  EXPECT_FALSE(minAgeOf(d));
  d.min_age_months = 24;
  auto a = minAgeOf(d);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->months, 24);
  EXPECT_EQ(a->basis, "contra");
  EXPECT_EQ(a->text, "");
  d.min_age_text = "2세 미만 금기";
  EXPECT_EQ(minAgeOf(d)->text, "2세 미만 금기");
  struct { const char* rule; const char* basis; } rules[] = {
      {"금기", "contra"}, {"허가 연령", "contra"}, {"안전성 미확립", "not_est"}, {"사용경험 없음", "not_est"},
  };
  for (auto& r : rules) {
    // min_age_months is still 24 here, so getting 144 shows that the label limit wins.
    d.age_limit = AgeLimit{144, r.rule, "12세 미만의 소아에는 투여하지 않는다", "https://example.org/p"};
    auto b = minAgeOf(d);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->months, 144);
    EXPECT_EQ(b->basis, r.basis) << r.rule;
    EXPECT_EQ(b->text, "12세 미만의 소아");
    EXPECT_EQ(b->src, "https://example.org/p");
  }
  d.age_limit = AgeLimit{std::nullopt, "금기", "x", std::nullopt};  // no months: the drug's own age
  EXPECT_EQ(minAgeOf(d)->months, 24);
}
