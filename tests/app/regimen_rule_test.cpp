// The regimen table's texts: a regimen in one line, whether it is a child's, and the dose cell.
#include "app/regimen_rule.h"

#include <gtest/gtest.h>

#include "../lib/calc/fixture.h"
#include "app/dose_text.h"

namespace tivra {
namespace {

using test::drugJson;
using test::productJson;
using test::regimenJson;

// Plain substring match, for checks on one fragment of a longer cell; where the whole text matters
// the tests use EXPECT_EQ instead. An empty part would match everything.
bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

// Each rule is compared as a whole string, so a changed order, separator or an extra part fails as
// surely as a wrong number.
TEST(RegimenRule, PartsInTheirOrder) {
  struct Case {
    const char* json;
    // Display unit for the doses; an empty string here means none. With "mcg" the stored 0.05 mg
    // reads 50 mcg.
    const char* unit;
    const char* rule;
  };
  // Upper ages are inclusive months: 143 reads as under 12 years, because (143 + 1) / 12 = 12,
  // while 11 stays in months. A stated minimum replaces the adult default of 12 years: 216 / 12 =
  // 18. In the row with both kinds of bands only amount_bands are spelled out, and a titration
  // step without a dose prints just its label and frequency.
  const Case cases[] = {
      {R"j({"id":"a","label":"성인","adult":true,"mg_per_dose":[500,1000],"times_per_day":3,"max_mg_per_day":4000,"duration_days":[5,7]})j",
       "", "12세 이상 · 1회 500~1000 mg (고정 용량) · 1일 3회 · 1일 최대 4000 mg · 5~7일"},
      {R"j({"id":"b","label":"소아","min_age_months":6,"max_age_months":143,"mg_per_kg_day":[25,50],"times_per_day":3,"max_mg_per_kg_day":90})j",
       "", "6개월 이상 · 12세 미만 · 25~50 mg/kg/일 · 1일 3회 · 1일 최대 90 mg/kg"},
      {R"j({"id":"c","label":"영아","max_age_months":11,"mg_per_kg_dose":10,"interval_h":[6,8],"max_mg_per_dose":400})j", "",
       "11개월 이하 · 10 mg/kg/회 · 6~8시간 간격 · 1회 최대 400 mg"},
      {R"j({"id":"d","label":"성인 (1회)","adult":true,"min_age_months":216,"mg_per_dose":0.05,"times_per_day":1})j", "mcg",
       "18세 이상 · 1회 50 mcg (고정 용량) · 1회"},
      {R"j({"id":"e","label":"2회","adult":true,"fixed":{"amount":"2방울"},"times_per_day":1,"duration_days":1,"repeat_after_days":14})j",
       "", "12세 이상 · 1회 2방울 · 1회, 14일 뒤 1회 더"},
      {R"j({"id":"f","label":"첫 회","adult":true,"mg_per_dose":250,"first_dose":500,"times_per_day":1,"duration_days":5,"timing":"식후"})j",
       "", "12세 이상 · 첫 회 500 mg · 1회 250 mg (고정 용량) · 1일 1회 · 식후 · 5일"},
      {R"j({"id":"g","label":"띠","amount_bands":[{"label":"1~6세","amount":5,"unit":"mL","times_per_day":2},{"label":"성인","amount":1,"unit":"정","interval_h":12}],"age_bands":[{"label":"x","mg_per_dose":4}]})j",
       "", "연령 구간 고정 용량 · 1~6세 5 mL 1일 2회 / 성인 1정 12시간 간격"},
      {R"j({"id":"h","label":"증량","adult":true,"mg_per_dose":300,"titration":[{"mg_per_dose":300,"times_per_day":1,"days":1},{"label":"유지","times_per_day":3}]})j",
       "", "12세 이상 · 1회 300 mg (고정 용량) · 적정 300 mg 1일 1회 (1일) → 유지 1일 3회"},
  };
  for (const Case& c : cases) {
    Regimen r = regimenJson(c.json);
    // An empty unit must become nullopt; passing it on would hand the function a present but blank
    // unit.
    std::optional<std::string> unit = *c.unit ? std::optional<std::string>(c.unit) : std::nullopt;
    EXPECT_EQ(regimenRule(r, unit), c.rule) << c.json;
  }
}

TEST(RegimenRule, ChildRegimens) {
  struct Case {
    const char* json;
    bool child;
  };
  // The ages sit on both sides of each limit: a maximum of 215 months is still below 18 years
  // (216), and a per-kg regimen stops being a child's once its minimum reaches 144 months, 12
  // years. A fixed dose beside the per-kg one also makes it not a child's.
  const Case cases[] = {
      {R"j({"label":"소아 감염","mg_per_dose":500})j", true},
      {R"j({"label":"신생아 용량","mg_per_dose":5})j", true},
      {R"j({"label":"소아 감염","adult":true})j", false},  // an adult regimen never
      {R"j({"label":"감염","max_age_months":215})j", true},
      {R"j({"label":"감염","max_age_months":216})j", false},
      {R"j({"label":"체중","mg_per_kg_dose":10})j", true},
      {R"j({"label":"체중","mg_per_kg_dose":10,"min_age_months":144})j", false},
      {R"j({"label":"체중","mg_per_kg_dose":10,"min_age_months":143})j", true},
      {R"j({"label":"체중","mg_per_kg_dose":10,"mg_per_dose":500})j", false},
      {R"j({"label":"고정","mg_per_dose":500})j", false},
  };
  for (const Case& c : cases) EXPECT_EQ(regimenIsChild(regimenJson(c.json)), c.child) << c.json;
}

// Several lines below are reused and altered between checks, so fields set earlier still hold in
// later ones; moving a check changes its input.
TEST(DoseText, EachKindOfLine) {
  DoseLine blocked;
  blocked.blocked = "체중 입력 필요";
  EXPECT_EQ(doseText(blocked, nullptr, std::nullopt, "x"), "<span class=\"muted\">계산 안 함 — 체중 입력 필요</span>");

  DoseLine fluid;
  fluid.mlTotal = Pair{200, 400};
  fluid.overHours = 1;
  EXPECT_EQ(doseText(fluid, nullptr, std::nullopt, "x"), "<b class=\"dose\">200~400 mL</b> / 1시간");

  DoseLine fixed;
  fixed.fixedAmount = "2방울";
  fixed.timesPerDay = Pair{3, 3};
  fixed.durationDays = Pair{5, 7};
  EXPECT_EQ(doseText(fixed, nullptr, std::nullopt, "x"), "<b class=\"dose\">2방울/회</b><br><small>1일 3회 · 5~7일</small>");
  // timesPerDay is still 3 here: the 24-hour interval wins and gives once a day.
  fixed.intervalH = Pair{24, 24};  // once a day or less: no "1일 N회"
  // The 5 to 7 days are still set too, but the expected text has the repeat in their place.
  fixed.repeatAfterDays = 14;
  EXPECT_EQ(doseText(fixed, nullptr, std::nullopt, "x"), "<b class=\"dose\">2방울/회</b><br><small>1일 1회 · 14일 뒤 1회 더</small>");

  // A syrup whose practical millilitres differ from the line's own shows both.
  Product syrup = productJson(R"j({"name":"시럽","mg_per_ml":32})j");
  DoseLine ml;
  ml.mgPerDose = {160, 240};
  ml.mlPerDose = Pair{5, 7.5};
  // 7.53 cut to tenths is 7.5, the same as the line's own volume, so no second figure appears. The
  // volumes follow from 160 / 32 = 5 and 240 / 32 = 7.5.
  ml.mlRaw = Pair{5, 7.53};
  ml.timesPerDay = Pair{3, 4};
  EXPECT_EQ(doseText(ml, &syrup, std::nullopt, "acetaminophen"),
            "<b class=\"dose\">5~7.5 mL/회</b> <small>160~240 mg/회</small><br><small>1일 3~4회</small>");
  ml.mlRaw = Pair{4.96, 7.53};  // 4.96 mL is 5 to the nearest 0.1 but 4.9 measured out
  EXPECT_TRUE(has(doseText(ml, &syrup, std::nullopt, "acetaminophen"),
                  "<b class=\"dose\">5~7.5 mL/회 <span class=\"muted\">≈ 4.9~7.5 mL</span></b>"));

  // 0.005 mg with display unit mg is written 5 mcg per dose.
  DoseLine tiny;
  tiny.mgPerDose = {0.005, 0.005};
  EXPECT_EQ(doseText(tiny, nullptr, std::string("mg"), "x"), "<b class=\"dose\">5 <small>mcg/회</small></b>");
  // Without a display unit 0.1 mg stays in milligrams; asking for mcg multiplies by 1000.
  tiny.mgPerDose = {0.1, 0.1};
  EXPECT_EQ(doseText(tiny, nullptr, std::nullopt, "x"), "<b class=\"dose\">0.1 mg/회</b>");
  EXPECT_EQ(doseText(tiny, nullptr, std::string("mcg"), "x"), "<b class=\"dose\">100 <small>mcg/회</small></b>");

  // A whole-only tablet at one and a half tablets cannot be divided.
  Product whole = productJson(R"j({"name":"정","unit_mg":10,"whole_only":true})j");
  DoseLine tabs;
  tabs.mgPerDose = {15, 15};
  tabs.tabletsPerDose = Pair{1.5, 1.5};
  // Capped without a reason gives the general wording; the last case below sets a reason, which is
  // printed instead.
  tabs.capped = true;
  EXPECT_TRUE(has(doseText(tabs, &whole, std::nullopt, "x"), "1정 그대로만 쓰는 제품 — 나눌 수 없음 (허가: 조합·분할 투여 미확립)"));
  EXPECT_TRUE(has(doseText(tabs, &whole, std::nullopt, "x"), "<small>상한 적용</small>"));
  // The dose stays at 15 mg, so this shows that the warning follows the tablet count, not the
  // milligrams.
  tabs.tabletsPerDose = Pair{1, 1};
  EXPECT_FALSE(has(doseText(tabs, &whole, std::nullopt, "x"), "나눌 수 없음"));

  // A product without a strength says why nothing is counted.
  Product bare = productJson(R"j({"name":"원료","conc_note":"함량 오류"})j");
  DoseLine none;
  none.mgPerDose = {100, 100};
  EXPECT_TRUE(has(doseText(none, &bare, std::nullopt, "x"), "이 제품은 원자료 함량 오류로 계산 제외 — 다른 제품 선택"));
  // With the note gone the product still has no strength, so the general missing-concentration
  // message takes over.
  bare.conc_note.reset();
  EXPECT_TRUE(has(doseText(none, &bare, std::nullopt, "x"), "이 제품은 농도 정보 없음 — 다른 제품 선택"));

  // The tail: first dose, band and cap reason.
  DoseLine tail;
  tail.mgPerDose = {250, 250};
  // The optional must hold a value before its fields are set through the arrow. Its capped flag is
  // separate from the line's own, so each cap is reported beside its own dose.
  tail.first = FirstDose{};
  tail.first->mgPerDose = {500, 500};
  tail.first->capped = true;
  tail.bandLabel = "6~14세";
  tail.capped = true;
  tail.capReason = "1회 최대 500 mg";
  EXPECT_TRUE(has(doseText(tail, nullptr, std::nullopt, "x"), "<small>첫 회 500 mg (상한 적용) · 6~14세 구간 · 1회 최대 500 mg</small>"));
}

}  // namespace
}  // namespace tivra
