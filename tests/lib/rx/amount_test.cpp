// Amounts per dose of prescription lines: tablet fractions and counts with their milligram notes,
// wide fixed ranges, counts that do not fit, liquids on their grids, label dose tables and granules.
#include <gtest/gtest.h>

#include "lib/label/table.h"
#include "lib/rx/amount.h"
#include "rx_fixture.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;
using std::optional;
using std::string;

// Checks the amount a prescription line gives for one dose. The first tests call the number
// helpers directly: tablet counts, the syrup grid and reading millilitres from a label table. The
// later ones build a small drug from JSON with drugOf, pass it with a patient to lineOf and
// compare the line's amount with its milligrams, range and note. The last test adds a label table
// through the context and shows when it takes the place of the computed amount.
TEST(RxAmount, TabletCountsWriteQuartersAndHalvesOnly) {
  struct Case {
    double n;
    const char* text;
  } cases[] = {{0.25, "¼"}, {0.5, "½"}, {1, "1"}, {1.5, "1½"}, {2.25, "2¼"}, {2.75, "2¾"}, {12, "12"},
               // A fraction without a glyph keeps its decimals, never loses them.
               {1.67, "1.67"}, {0.1 + 0.2 + 0.2, "½"}, {3.0000000001, "3"}};
  for (const auto& c : cases) EXPECT_EQ(fmtTabs(c.n), c.text) << c.n;
}

TEST(RxAmount, PracticalOralMillilitresRoundDownOnTheSyrupGrid) {
  // The middle of 4.6 and 5.2 is 4.9, which already lies on the 0.1 mL grid used below 5 mL.
  EXPECT_DOUBLE_EQ(practicalMl(4.6, 5.2), 4.9);
  EXPECT_DOUBLE_EQ(practicalMl(5.2, 6.2), 5.5);  // middle 5.7, 0.5 mL steps from 5 mL
  EXPECT_DOUBLE_EQ(practicalMl(1.27, 1.27), 1.2);
  // The step is chosen by the value before rounding: 4.99 is below 5, so it is cut to 4.9 and does
  // not become 5.
  EXPECT_DOUBLE_EQ(practicalMl(4.99, 4.99), 4.9);
  EXPECT_DOUBLE_EQ(practicalMl(5, 5), 5);
}

TEST(RxAmount, LabelDoseMillilitresReadPerDoseColumnsOnly) {
  // Row 0 is the header, so row 1 is the first with data. The header with a space in "1 회" and
  // both spellings of the unit have to be recognised.
  LabelTable t = {{"연령", "1일 최대(mL)", "1 회 용량", "시럽 1회"}, {"2~3세", "30 mL", "5~6 ml", "4 ㎖"}};
  // The syrup column is tried first; the daily column never.
  EXPECT_EQ(labelDoseMl(t, 1), (Pair{4, 4}));
  // A range may use the wide tilde, and a single value fills both ends of the pair. Row 0 and a
  // row past the end give nothing.
  LabelTable ranges = {{"체중", "1회 용량"}, {"10~15kg", "2.5 ～ 5 mL"}, {"16kg", "7.5 mL"}, {"20kg", "7.5"}};
  EXPECT_EQ(labelDoseMl(ranges, 1), (Pair{2.5, 5}));
  EXPECT_EQ(labelDoseMl(ranges, 2), (Pair{7.5, 7.5}));
  EXPECT_EQ(labelDoseMl(ranges, 3), nullopt);  // a number without a unit is not read
  EXPECT_EQ(labelDoseMl(ranges, 0), nullopt);
  EXPECT_EQ(labelDoseMl(ranges, 9), nullopt);
  // With a daily column alone nothing is read, since a day's total taken as one dose would be too
  // much.
  EXPECT_EQ(labelDoseMl({{"체중", "1일 용량"}, {"10kg", "5 mL"}}, 1), nullopt);
}

namespace {
// One drug of one regimen and one product, both given as JSON.
Drug drugOf(const string& drug, const string& regimen, const string& product) {
  // Cuts the closing brace off the drug and puts it back after the two lists. The drug text must
  // therefore end in that brace and hold at least one member, or the added comma breaks the JSON.
  // The product text may name several products, separated by commas.
  string text = drug.substr(0, drug.size() - 1) + ", \"regimens\": [" + regimen + "], \"products\": [" + product + "]}";
  return drugJson(text);
}
}  // namespace

TEST(RxAmount, CountedProducts) {
  const string oral = R"({"id": "x", "name_ko": "엑스", "route": "PO"})";
  const string tab50 = R"({"name": "엑스정", "unit_mg": 50})";
  // The three strings are JSON for drugOf. An expected nullopt means that the line must leave the
  // field empty, not that the field is ignored.
  struct Case {
    const char* what;
    string drug, regimen, product;
    string amount;
    optional<string> bare, mg, range, note;
  } cases[] = {
      {"no count within 10 %", oral, R"({"id": "a", "mg_per_dose": 112.5, "times_per_day": 2})", tab50, "112.5 mg",
       nullopt, nullopt, nullopt, "50 mg 정제로는 개수가 맞지 않는 용량 — 다른 함량 제품 선택"},
      {"count with mg note", oral, R"({"id": "a", "mg_per_dose": 100})", tab50, "2정 (100 mg)", "2정", "100 mg", nullopt,
       nullopt},
      {"name shows the strength", oral, R"({"id": "a", "mg_per_dose": 100})", R"({"name": "엑스정50밀리그램", "unit_mg": 50})",
       "2정", nullopt, "100 mg", nullopt, nullopt},
      {"wide fixed range in micrograms", R"({"id": "x", "name_ko": "엑스", "route": "PO", "display_unit": "mcg"})",
       R"({"id": "a", "mg_per_dose": [0.025, 0.1]})", R"({"name": "엑스정25마이크로그램", "unit_mg": 0.025})",
       "1정 (1회 최대 100 mcg)", nullopt, "25 mcg", "1~4정", nullopt},
      {"wide fixed range with a note", oral, R"({"id": "a", "mg_per_dose": [50, 150]})", tab50,
       "1정 (50 mg, 1회 최대 150 mg)", "1정 (1회 최대 150 mg)", "50 mg", "1~3정", nullopt},
      {"narrow fixed range", oral, R"({"id": "a", "mg_per_dose": [15, 30]})", R"({"name": "엑스정30mg", "unit_mg": 30})",
       "½~1정", nullopt, "15~30 mg", "½~1정", nullopt},
      {"exactly twice is not wide", oral, R"({"id": "a", "mg_per_dose": [50, 100]})", tab50, "1~2정 (50~100 mg)", "1~2정",
       "50~100 mg", "1~2정", nullopt},
      {"combination names its first ingredient", R"({"id": "x", "name_ko": "트리메토프림/설파메톡사졸", "route": "PO"})",
       R"({"id": "a", "mg_per_dose": 160})", R"({"name": "셉트린정", "unit_mg": 80})", "2정 (트리메토프림 160 mg)", "2정",
       "160 mg", nullopt, nullopt},
      {"capsule below 0.9 without liquid", oral, R"({"id": "a", "mg_per_kg_dose": 5})",
       R"({"name": "엑스캡슐250밀리그램", "unit_mg": 250})", "100 mg", nullopt, nullopt, nullopt,
       "캡슐은 나눌 수 없음 — 조제 필요"},
      {"tablet below 0.9 with a liquid", oral, R"({"id": "a", "mg_per_kg_dose": 1})",
       R"({"name": "엑스정100밀리그램", "unit_mg": 100}, {"name": "엑스시럽", "mg_per_ml": 10})", "20 mg", nullopt, nullopt,
       nullopt, "정제로 나누기 어려운 용량 — 물약 제품 고려"},
      {"single-unit product", oral, R"({"id": "a", "mg_per_dose": 75})", R"({"name": "엑스정50밀리그램", "unit_mg": 50, "whole_only": true})",
       "75 mg", nullopt, nullopt, nullopt,
       "1정 그대로만 쓰는 제품 — 나눌 수 없음 (허가: 조합·분할 투여 미확립), 다른 함량 제품 선택"},
      {"per-kilogram range counts", oral, R"({"id": "a", "mg_per_kg_dose": [10, 15]})", tab50, "5정 (250 mg)", "5정", "250 mg",
       "4~6정", nullopt},
  };
  for (const auto& c : cases) {
    Drug d = drugOf(c.drug, c.regimen, c.product);
    // The weight is 20 kg for all rows, so 10 to 15 mg/kg is 200 to 300 mg: 4 to 6 tablets of 50
    // mg, with the middle, 250 mg, giving the 5 in the amount.
    RxLine l = lineOf(d, rxP(240, 20));
    // The message is built only when the check fails, so the refusal is read only when there is
    // one.
    ASSERT_FALSE(l.blocked) << c.what << ": " << *l.blocked;
    // 112.5 mg lies between 2 and 2½ tablets of 50 mg, and both miss it by 11 %, so the amount
    // stays in milligrams. From 50 to 150 mg is more than double, so the line starts at one tablet
    // and names the maximum; 50 to 100 mg is exactly double and stays a range.
    EXPECT_EQ(l.amount, c.amount) << c.what;
    // The same count without the milligram note. It is empty when the amount has no such note to
    // lose, as when the product name already shows the strength.
    EXPECT_EQ(l.amountBare, c.bare) << c.what;
    EXPECT_EQ(l.mg, c.mg) << c.what;
    EXPECT_EQ(l.range, c.range) << c.what;
    // 100 mg from a 250 mg capsule is 0.4 of one, and 20 mg from a 100 mg tablet is 0.2. The note
    // then depends on the form and on whether the drug also has a liquid.
    EXPECT_EQ(l.note, c.note) << c.what;
  }
}

TEST(RxAmount, LiquidsAndGranules) {
  struct Case {
    const char* what;
    string drug, regimen, product;
    double kg;
    string amount;
    optional<string> mg, range;
  } cases[] = {
      {"oral below 5 mL", R"({"id": "x", "route": "PO"})", R"({"id": "a", "mg_per_kg_dose": [0.23, 0.26]})",
       R"({"name": "엑스시럽", "mg_per_ml": 1})", 20, "4.9 mL", "4.9 mg", "4.6~5.2 mL"},
      {"oral from 5 mL", R"({"id": "x", "route": "PO"})", R"({"id": "a", "mg_per_kg_dose": [0.26, 0.31]})",
       R"({"name": "엑스시럽", "mg_per_ml": 1})", 20, "5.5 mL", "5.5 mg", "5.2~6.2 mL"},
      {"injection grid", R"({"id": "inj_x", "route": "IV"})", R"({"id": "a", "mg_per_kg_dose": [0.1, 0.125]})",
       R"({"name": "엑스주", "mg_per_ml": 1})", 4, "0.45 mL", "0.45 mg", "0.4~0.5 mL"},
      {"ends closer than 0.05 mL", R"({"id": "x", "route": "PO"})", R"({"id": "a", "mg_per_kg_dose": [1, 1.01]})",
       R"({"name": "엑스시럽", "mg_per_ml": 10})", 20, "2 mL", "20 mg", nullopt},
      {"granules", R"({"id": "x", "route": "PO"})", R"({"id": "a", "mg_per_kg_dose": [7.5, 12.5]})",
       R"({"name": "엑스과립", "mg_per_g": 100})", 20, "2 g", "200 mg", "1.5~2.5 g"},
      {"no product strength", R"({"id": "x", "route": "PO"})", R"({"id": "a", "mg_per_kg_dose": [7.5, 12.5]})",
       R"({"name": "엑스"})", 20, "150~250 mg", nullopt, nullopt},
  };
  for (const auto& c : cases) {
    Drug d = drugOf(c.drug, c.regimen, c.product);
    // For the first row 0.23 to 0.26 mg/kg × 20 kg at 1 mg/mL is 4.6 to 5.2 mL, middle 4.9. The
    // injection keeps 0.45 mL, which the 0.1 mL syrup grid would cut to 0.4.
    RxLine l = lineOf(d, rxP(240, c.kg));
    ASSERT_FALSE(l.blocked) << c.what;
    EXPECT_EQ(l.amount, c.amount) << c.what;
    EXPECT_EQ(l.mg, c.mg) << c.what;
    // 1 to 1.01 mg/kg gives 2 to 2.02 mL; ends this close would read the same, so no range is
    // written. Without a product strength the milligram range itself is the amount.
    EXPECT_EQ(l.range, c.range) << c.what;
  }
}

TEST(RxAmount, LabelTableDecidesWhenItOverlapsTheComputedRange) {
  const string oral = R"({"id": "x", "route": "PO"})";
  const string syrup = R"({"name": "엑스시럽", "mg_per_ml": 20})";
  RxContext ctx = firstProduct();
  // Returns the same one-row table whatever the drug or product, so the dose and the patient alone
  // decide the outcome below.
  ctx.tables = [](const Drug&, const Product*) {
    return std::vector<LabelTable>{{{"연령", "체중", "1회 용량"}, {"4~6세", "16~21.9kg", "7.5 mL"}}};
  };
  ctx.matchRow = [](const LabelTable& rows, const TablePatient& p) { return matchRow(rows, p); };
  // 6 to 8 mg/kg × 20 kg at 20 mg/mL is 6 to 8 mL. The table's 7.5 mL lies inside, so it is used
  // instead of the computed amount.
  Drug within = drugOf(oral, R"({"id": "a", "mg_per_kg_dose": [6, 8], "note": "요법 메모"})", syrup);
  RxLine a = lineOf(within, rxP(60, 20), ctx);
  EXPECT_EQ(a.amount, "7.5 mL");
  EXPECT_EQ(a.basis, "label-table");
  ASSERT_FALSE(a.steps.empty());
  EXPECT_EQ(a.steps.back().label, "허가 용량표");
  EXPECT_EQ(a.steps.back().kind, "table");
  EXPECT_EQ(a.steps.back().value, (Pair{7.5, 7.5}));

  // Now the computed range is 10 to 12 mL and 7.5 mL lies outside. The middle, 11 mL, stands, and
  // the table's amount goes into the note in place of the regimen's own.
  Drug beyond = drugOf(oral, R"({"id": "a", "mg_per_kg_dose": [10, 12], "note": "요법 메모"})", syrup);
  RxLine b = lineOf(beyond, rxP(60, 20), ctx);
  EXPECT_EQ(b.amount, "11 mL");
  EXPECT_EQ(b.basis, "calc");
  EXPECT_EQ(b.note, "허가 용량표는 7.5 mL");
  EXPECT_EQ(b.steps.back().label, "실용 mL (내림)");
  EXPECT_EQ(b.steps.back().kind, "round");

  // No fitting row: the computed amount and the regimen's note stand.
  RxLine c = lineOf(within, rxP(120, 35), ctx);
  // At 10 years and 35 kg the patient is outside the table's only row, 4 to 6 years and 16 to 21.9
  // kg.
  EXPECT_EQ(c.basis, "calc");
  EXPECT_EQ(c.note, "요법 메모");
}
