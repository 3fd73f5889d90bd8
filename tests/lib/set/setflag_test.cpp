/*
 * Checks the small condition language that decides when a set flag applies: the word always, or
 * one field compared with one number. The table runs evalWhen on text plus an optional age and
 * weight, the next test looks at the parts parseWhen returns, and the last asks namesAdultSet
 * whether a flag points to an adult set. Unknown values and text outside the grammar both give
 * false, so a badly written condition does not raise its flag.
 */
#include "lib/set/setflag.h"

#include <cmath>

#include <gtest/gtest.h>

#include "lib/data/records.h"

using namespace tivra;

namespace {
constexpr std::optional<double> none = std::nullopt;
}

TEST(SetFlag, ExpressionTable) {
  // The malformed rows carry values that would satisfy a lenient reading, such as age -5 against
  // <-3 or 0.1 against <.5. Their false results therefore come from the grammar and not from the
  // comparison.
  struct {
    const char* expr;
    std::optional<double> age, kg;
    bool want;
  } cases[] = {
      {"always", none, none, true},
      {" always ", none, none, true},
      {"age_months<3", 2.9, none, true},
      {"age_months<3", 3, none, false},
      {"age_months<=3", 3, none, true},
      {"age_months<=3", 3.01, none, false},
      {"age_months>143", 144, none, true},
      {"age_months>143", 143, none, false},
      {"age_months>=144", 144, none, true},
      {"age_months>=144", 143.9, none, false},
      {"age_months >= 144", 200, none, true},
      {"  age_months\t< 6  ", 5, none, true},
      {"weight_kg<40", none, 39.9, true},
      {"weight_kg<40", none, 40, false},
      {"weight_kg >= 2.5", none, 2.5, true},
      {"weight_kg >= 2.5", none, 2.49, false},
      {"weight_kg>0", none, 0, false},
      // unknown values never hold
      {"age_months>=144", none, 80, false},
      {"age_months<3", none, none, false},
      {"weight_kg<10", 6, none, false},
      {"age_months<3", NAN, none, false},
      // outside the grammar
      {"", 10, 10, false},
      {"Always", 10, 10, false},
      {"age_months", 10, 10, false},
      {"age_months<", 10, 10, false},
      {"age_months=<3", 1, 10, false},
      {"age_months==3", 3, 10, false},
      {"age_months!=3", 1, 10, false},
      {"age_months<-3", -5, 10, false},
      {"age_months<.5", 0.1, 10, false},
      {"age_months<3.", 1, 10, false},
      {"age_months<3kg", 1, 10, false},
      {"age_months<3 && weight_kg<5", 1, 1, false},
      {"height_cm<100", 1, 1, false},
      {"age_years<3", 1, 1, false},
      {"age_months < 1e3", 1, 1, false},
      {"<3", 1, 1, false},
  };
  // The quotes in the failure message make leading spaces and the empty expression visible.
  for (auto& c : cases) EXPECT_EQ(evalWhen(c.expr, c.age, c.kg), c.want) << "'" << c.expr << "'";
}

TEST(SetFlag, ParsedCondition) {
  auto c = parseWhen("weight_kg <= 12.75");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->field, FlagCondition::WeightKg);
  EXPECT_EQ(c->op, FlagCondition::Le);
  EXPECT_EQ(c->value, 12.75);
  // The word always has no field, operator or number to return, so parseWhen gives nothing
  // although evalWhen accepts it.
  EXPECT_FALSE(parseWhen("always"));
}

TEST(SetFlag, AdultSetLinkNeedsTheAdultAgeAndALink) {
  // On whole months >=144 and >143 mean the same, so both forms count. A lower age, a weight of
  // 144 or a missing link does not.
  struct {
    SetFlag flag;
    bool want;
  } cases[] = {
      {{"age_months>=144", "성인 세트", false, "set_adult"}, true},
      {{"age_months > 143", "성인 세트", false, "set_adult"}, true},
      {{"age_months>=144", "성인", false, std::nullopt}, false},
      {{"age_months>=120", "x", false, "set_adult"}, false},
      {{"weight_kg>=144", "x", false, "set_adult"}, false},
      {{"always", "x", false, "set_adult"}, false},
  };
  for (auto& c : cases) EXPECT_EQ(namesAdultSet(c.flag), c.want) << c.flag.when;
}
