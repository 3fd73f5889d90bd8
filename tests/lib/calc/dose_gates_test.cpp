// Every blocked reason of a dose line, with its exact text, and the gates' boundaries.
#include <gtest/gtest.h>

#include "fixture.h"
#include "lib/calc/dose.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;

namespace {
struct Case {
  const char* drug;     // extra fields of the drug record
  const char* regimen;  // the regimen record
  // P takes the age in months, then the weight in kg; nullopt means the value is not known.
  DosePatient pt;
  const char* blocked;  // "" when the line is not blocked
};

// Computes the dose line for each row and compares the blocked text exactly. A failure prints the
// drug, the regimen and the patient, with -1 for an unknown age or weight.
void runCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // The row's fields follow a comma, so an empty string here would break the JSON.
    Drug d = drugJson(std::string(R"({"id": "t", "name_ko": "시험", )") + c.drug + "}");
    Regimen r = regimenJson(c.regimen);
    DoseLine line = computeDrugDose(d, r, c.pt);
    // An unblocked line becomes the empty string, so one comparison covers both outcomes.
    std::string got = line.blocked.value_or("");
    EXPECT_EQ(got, c.blocked) << c.drug << " | " << c.regimen << " | age "
                              << c.pt.ageMonths.value_or(-1) << " kg " << c.pt.weightKg.value_or(-1);
    // A blocked line must not carry an amount that could be taken for a dose.
    if (line.blocked) EXPECT_EQ(line.mgPerDose, (Pair{0, 0}));
  }
}

// Stands in a row whose drug has nothing to add: it keeps the JSON valid and sets no age or weight
// limit.
const char* NONE = R"("route": "PO")";
// Cannot be computed without a weight, so it reaches the texts that ask for one.
const char* PERKG = R"({"mg_per_kg_dose": 10})";
// Can be computed without age or weight, so a block in these rows comes from the drug's own age
// rules.
const char* FIXED = R"({"mg_per_dose": 500})";
}  // namespace

// The limit is strict: at 12 months both entries match and the first gives the text, at 24 only
// the second matches, at 144 neither. With a weight alone, 39.9 kg asks for the age and 40 kg
// passes, while a patient with neither value is let through.
TEST(DoseGates, AgeContraindication) {
  const char* contra = R"("age_contra": [{"below_months": 24, "text": "2세 미만 금기"}, {"below_months": 144, "text": "12세 미만 금기"}])";
  // soft lifts only the question raised by a weight alone; a known age below 24 months is still
  // blocked.
  const char* soft = R"("age_contra": [{"below_months": 24, "text": "2세 미만", "soft": true}])";
  runCases({
      {contra, FIXED, P(12, 10), "금기 · 2세 미만 금기"},
      {contra, FIXED, P(24, 12), "금기 · 12세 미만 금기"},
      {contra, FIXED, P(144, nullopt), ""},
      {contra, FIXED, P(nullopt, 39.9), "금기 연령이 있는 약 — 나이를 입력하세요"},
      {contra, FIXED, P(nullopt, 40), ""},
      {contra, FIXED, P(nullopt, nullopt), ""},
      {soft, FIXED, P(12, 10), "금기 · 2세 미만"},
      {soft, FIXED, P(nullopt, 10), ""},  // every entry soft: a weight alone passes
  });
}

// The minimum can come from the drug's min_age_months or from the label's age_limit. When both are
// present the first decides: 100 months passes a minimum of 24 although the label says 144, and 23
// months is blocked without the mention of the label.
TEST(DoseGates, LicensedMinimumAge) {
  // The blocked text takes its age group from the words of the quote.
  const char* label = R"("age_limit": {"min_months": 144, "rule": "금기", "quote": "12세 미만의 소아에는 투여하지 말 것"})";
  // This quote names no age, so the text is built from the months: 30 gives 2세 6개월.
  const char* labelNoClause = R"("age_limit": {"min_months": 30, "rule": "허가 연령", "quote": "소아 사용 불가"})";
  // The same 144 months do not block under this rule, so the rule's wording matters as much as the
  // number.
  const char* notEst = R"("age_limit": {"min_months": 144, "rule": "안전성 미확립", "quote": "12세 미만"})";
  const char* both = R"("min_age_months": 24, "age_limit": {"min_months": 144, "rule": "금기", "quote": "12세 미만"})";
  const char* min24 = R"("min_age_months": 24)";
  runCases({
      {label, FIXED, P(100, 30), "12세 미만의 소아 — 허가 연령 미달 (식약처 허가 원문)"},
      {label, FIXED, P(144, 30), ""},
      {label, FIXED, P(nullopt, 20), ""},  // the label's age needs a known age
      {labelNoClause, FIXED, P(20, 12), "2세 6개월 미만 — 허가 연령 미달 (식약처 허가 원문)"},
      {notEst, FIXED, P(100, 30), ""},
      {both, FIXED, P(100, 30), ""},  // the drug's own minimum age decides then
      {both, FIXED, P(23, 12), "2세 미만 — 허가 연령 미달"},
      {min24, FIXED, P(23, 12), "2세 미만 — 허가 연령 미달"},
      {min24, FIXED, P(24, 12), ""},
      {min24, FIXED, P(nullopt, 14), "2세 이상 허가 — 체중만으로는 알 수 없어 나이를 입력하세요"},
      {min24, FIXED, P(nullopt, 15.1), ""},  // the 97th-percentile weight at 24 months proves the age
      {min24, FIXED, P(nullopt, 16), ""},
      {min24, FIXED, P(nullopt, nullopt), ""},
      {R"("min_age_months": 0)", FIXED, P(nullopt, 3), ""},
  });
}

// adult without a minimum of its own acts as 144 months, so 143 is blocked. With a weight alone,
// the 12 and 18 year regimens ask for the age below 40 kg, and a minimum of 24 months does so at
// 14 kg but not at 16. For a minimum of 60 years even 70 kg proves nothing, and an empty patient
// is asked as well, whereas a minimum of 480 months lets the empty patient pass.
TEST(DoseGates, RegimenMinimumAge) {
  runCases({
      {NONE, R"({"mg_per_dose": 5, "min_age_months": 24})", P(23, 12), "2세 미만 — 이 용법의 대상 연령 아님"},
      {NONE, R"({"mg_per_dose": 5, "min_age_months": 24})", P(24, 12), ""},
      {NONE, R"({"mg_per_dose": 5, "min_age_months": 24})", P(nullopt, 14), "2세 이상 용법 — 체중만으로는 알 수 없어 나이를 입력하세요"},
      {NONE, R"({"mg_per_dose": 5, "min_age_months": 24})", P(nullopt, 16), ""},
      {NONE, R"({"mg_per_dose": 5, "adult": true})", P(143, 50), "12세 미만 — 이 용법의 대상 연령 아님"},
      {NONE, R"({"mg_per_dose": 5, "adult": true})", P(nullopt, 30), "체중 40 kg 미만 — 나이를 입력하세요 (12세 이상 용법)"},
      {NONE, R"({"mg_per_dose": 5, "adult": true})", P(nullopt, 40), ""},
      {NONE, R"({"mg_per_dose": 5, "adult": true})", P(nullopt, nullopt), ""},
      {NONE, R"({"mg_per_dose": 5, "min_age_months": 216})", P(nullopt, 39), "체중 40 kg 미만 — 나이를 입력하세요 (18세 이상 용법)"},
      {NONE, R"({"mg_per_dose": 5, "min_age_months": 720})", P(nullopt, 70), "60세 이상 용법 — 나이를 입력하세요"},
      {NONE, R"({"mg_per_dose": 5, "min_age_months": 720})", P(nullopt, nullopt), "60세 이상 용법 — 나이를 입력하세요"},
      {NONE, R"({"mg_per_dose": 5, "min_age_months": 480})", P(nullopt, nullopt), ""},
  });
}

// max_age_months is inclusive: 143 passes, 144 is blocked. The text counts one month further, so
// 143 reads as under 12 years and 71 as under 6; 31 months is no whole year, so 30 reads as 2세 6개월
// 이하. With a weight alone, a limit of 143 lets 39 kg pass and questions 45 kg, but a limit of 71
// questions even 15 kg. age_unknown_ok admits a patient without any data, yet 60 kg against a
// limit of 215 is still questioned.
TEST(DoseGates, RegimenMaximumAge) {
  runCases({
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 143})", P(144, nullopt), "12세 미만 용법 — 이 환자는 대상 연령 아님"},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 143})", P(143, nullopt), ""},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 143})", P(nullopt, nullopt), "12세 미만 용법 — 나이나 체중을 입력하세요"},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 143})", P(nullopt, 45), "체중 40 kg 이상 — 나이를 입력하세요 (12세 미만 용법)"},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 143})", P(nullopt, 39), ""},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 71})", P(nullopt, 15), "6세 미만 용법 — 나이를 입력하세요"},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 30})", P(nullopt, 15), "2세 6개월 이하 용법 — 나이를 입력하세요"},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 719, "adult": true, "age_unknown_ok": true})", P(nullopt, nullopt), ""},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 719, "adult": true})", P(nullopt, nullopt), "60세 미만 용법 — 나이를 입력하세요"},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 719, "adult": true})", P(720, nullopt), "60세 미만 용법 — 이 환자는 대상 연령 아님"},
      {NONE, R"({"mg_per_dose": 5, "max_age_months": 215, "age_unknown_ok": true})", P(nullopt, 60), "체중 40 kg 이상 — 나이를 입력하세요 (18세 미만 용법)"},
  });
}

// min_kg is inclusive and max_kg exclusive: 40 kg meets a floor of 40, and 50 kg is already
// outside a ceiling of 50. The floor holds for a patient known to be under 18 years, or for an
// unknown age when the regimen itself ends before 18.
TEST(DoseGates, RegimenWeights) {
  const char* minKg = R"({"mg_per_dose": 5, "min_kg": 40})";
  // Ending at 215 months makes this a child's regimen, so 35 kg without an age is blocked here but
  // passes minKg.
  const char* minKgChild = R"({"mg_per_dose": 5, "min_kg": 40, "max_age_months": 215})";
  const char* lowText = "체중 40 kg 미만 — 이 용법의 대상 아님 (허가: 저체중은 체중당 용량)";
  runCases({
      {NONE, minKg, P(180, 35), lowText}, {NONE, minKg, P(240, 35), ""}, {NONE, minKg, P(215, 40), ""},
      // Exactly 18 years is no longer a child: the weight floor of a child's regimen stops applying.
      {NONE, minKg, P(215, 35), lowText}, {NONE, minKg, P(216, 35), ""},
      {NONE, R"({"mg_per_dose": 5, "min_kg": 40, "max_age_months": 216})", P(nullopt, 35), ""},
      {NONE, minKg, P(nullopt, 35), ""}, {NONE, minKgChild, P(nullopt, 35), lowText},
      {NONE, minKg, P(180, nullopt), ""},  // an estimate is never held to it
      {NONE, R"({"mg_per_dose": 5, "max_kg": 50})", P(100, 50), "체중 50 kg 이상 — 이 용법의 대상 아님 (허가: 50 kg 이상은 고정 용량)"},
      {NONE, R"({"mg_per_dose": 5, "max_kg": 50})", P(100, 49.9), ""},
      {NONE, R"({"mg_per_dose": 5, "max_kg": 50})", P(155, nullopt), ""},  // the estimate (43 kg) is never held to it
  });
}

// Families and age bands ask for an age, weight bands and doses per kg for a weight. The wording
// separates a value still to be entered from a patient whom no band covers.
TEST(DoseGates, KindsThatNeedInput) {
  // Only f1 names a label_from product, so a regimen of f2 has no label text behind it.
  const char* family = R"("families": [{"id": "f1", "label": "시럽", "item_seqs": ["201900001"], "label_from": "201900001"},
                                      {"id": "f2", "label": "정", "item_seqs": ["201900002"]}])";
  // The bands leave 72 to 143 months uncovered, which is why 100 months finds no licensed amount.
  // The adult band has no upper limit and serves the patient without data.
  const char* bands = R"({"family": "f1", "amount_bands": [{"label": "2~6세", "min_months": 24, "max_months": 71, "amount": 5, "unit": "mL"},
                                                           {"label": "성인", "min_months": 144, "amount": 10, "unit": "mL"}]})";
  const char* noSource = R"({"family": "f2", "amount_bands": [{"label": "성인", "amount": 1, "unit": "정"}]})";
  // f9 is not among the drug's families and ends in the same text as a family without a label.
  const char* missing = R"({"family": "f9", "amount_bands": [{"label": "성인", "amount": 1, "unit": "정"}]})";
  // Both bands are closed above, so neither adult defaults nor a weight can choose one.
  const char* ageBands = R"({"age_bands": [{"label": "2~5세", "min_months": 24, "max_months": 71, "mg_per_dose": 5},
                                           {"label": "6~11세", "min_months": 72, "max_months": 143, "mg_per_dose": 10}]})";
  // The bands start at 10 kg, so 9.9 is outside. An age helps only where it yields an estimate: 60
  // months gives 18 kg, 200 months gives none.
  const char* kgBands = R"({"age_bands": [{"label": "10~20 kg", "min_kg": 10, "max_kg": 20, "mg_per_dose": 5},
                                          {"label": "20 kg 이상", "min_kg": 20, "mg_per_dose": 10}]})";
  // Both bands cover the same ages, so the weight has to decide. The fourth argument of P marks
  // the weight as rejected; the estimate of 18 kg at 60 months may not replace it, and the line
  // asks for a weight.
  const char* mixed = R"({"age_bands": [{"label": "2~11세 20 kg 미만", "min_months": 24, "max_months": 143, "max_kg": 20, "mg_per_dose": 5},
                                        {"label": "2~11세 20 kg 이상", "min_months": 24, "max_months": 143, "min_kg": 20, "mg_per_dose": 10}]})";
  runCases({
      {family, bands, P(48, 16), ""},
      {family, noSource, P(240, 70), "허가 용법용량 원문 없음 — 사전 원문 보기"},
      {family, missing, P(240, 70), "허가 용법용량 원문 없음 — 사전 원문 보기"},
      {family, bands, P(100, 30), "이 나이의 허가 용량 없음"},
      {family, bands, P(nullopt, 16), "소아 구간은 나이로 고릅니다 — 나이를 입력하세요"},
      {family, bands, P(nullopt, nullopt), ""},  // the open adult band
      {family, R"({"amount_bands": [{"label": "2~6세", "min_months": 24, "max_months": 71, "amount": 5, "unit": "mL"}]})",
       P(nullopt, nullopt), "나이를 입력하세요"},
      {NONE, ageBands, P(nullopt, 16), ASK_AGE},
      {NONE, ageBands, P(150, nullopt), "해당 연령 구간 없음 (허가 범위 밖)"},
      {NONE, ageBands, P(nullopt, nullopt, true), ASK_AGE},  // adult defaults and no open band
      {NONE, kgBands, P(nullopt, nullopt, true), ASK_WEIGHT},
      {NONE, kgBands, P(nullopt, 9.9), "해당 체중 구간 없음 (허가 범위 밖)"},
      {NONE, kgBands, P(nullopt, nullopt), ASK_WEIGHT},
      {NONE, kgBands, P(200, nullopt), ASK_WEIGHT},  // no estimate at 200 months
      {NONE, kgBands, P(60, nullopt), ""},            // estimated 18 kg
      {NONE, mixed, P(60, nullopt, false, true), ASK_WEIGHT},
      {NONE, mixed, P(150, 50), "해당 연령 구간 없음 (허가 범위 밖)"},
      {NONE, PERKG, P(60, nullopt, false, true), "체중 기반 용량 — 체중을 입력하세요 (나이로 추정하는 것은 1~12세만)"},
      {NONE, PERKG, P(200, nullopt), "체중 기반 용량 — 체중을 입력하세요 (나이로 추정하는 것은 1~12세만)"},
      {NONE, PERKG, P(nullopt, nullopt, true), "체중 기반 용량 — 체중을 입력하세요"},
      {NONE, PERKG, P(nullopt, nullopt), "체중(kg) 또는 나이를 입력하세요"},
      {NONE, R"({"times_per_day": 3})", P(60, 20), "계산 규칙 없음"},
      {NONE, R"({"age_bands": [{"label": "2~5세", "min_months": 24, "max_months": 71, "times_per_day": 2}]})", P(48, 16),
       "계산 규칙 없음"},  // an age band without a per-dose amount
  });
}

// A product is refused when its code is known and not among the family's codes. One without a code
// cannot be told apart and is let through.
TEST(DoseGates, FamilyProductOutsideItsCodes) {
  Drug d = drugJson(R"({"id": "combo_x", "families": [{"id": "f1", "label": "시럽", "item_seqs": ["201900001"], "label_from": "201900001"}]})");
  Regimen r = regimenJson(R"({"family": "f1", "amount_bands": [{"label": "성인", "amount": 10, "unit": "mL"}]})");
  Product inFam = productJson(R"({"name": "가", "item_seq": "201900001"})");
  Product other = productJson(R"({"name": "나", "item_seq": "201900002"})");
  Product noSeq = productJson(R"({"name": "다"})");
  EXPECT_FALSE(computeDrugDose(d, r, P(240, 70), &inFam).blocked);
  EXPECT_EQ(computeDrugDose(d, r, P(240, 70), &other).blocked, "이 제품은 다른 함량 · 제형 — 다른 요법");
  EXPECT_FALSE(computeDrugDose(d, r, P(240, 70), &noSeq).blocked);
}

// A blocked line still reports the weight it was judged with and whether that weight was
// estimated.
TEST(DoseGates, BlockedLinesCarryTheWeightUsed) {
  Drug d = drugJson(R"({"id": "t", "min_age_months": 24})");
  DoseLine est = computeDrugDose(d, regimenJson(FIXED), P(18, nullopt));
  EXPECT_TRUE(est.blocked);
  // No weight was given; 18 months yields an estimate of 10 kg.
  EXPECT_EQ(est.weightUsed, 10);
  EXPECT_TRUE(est.weightEstimated);
  EXPECT_FALSE(est.capped);
  DoseLine measured = computeDrugDose(d, regimenJson(FIXED), P(18, 11));
  EXPECT_EQ(measured.weightUsed, 11);
  EXPECT_FALSE(measured.weightEstimated);
  // 30 months is past the minimum of 24, so the age is not at issue here. Neither the rejected 11
  // kg nor an estimate from the age may appear.
  DoseLine unknown = computeDrugDose(d, regimenJson(FIXED), P(30, 11, false, true));
  EXPECT_FALSE(unknown.weightUsed);  // a rejected weight is never used
}
