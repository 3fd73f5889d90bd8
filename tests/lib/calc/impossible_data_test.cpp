// Doses and concentrations a data file cannot mean: the dose line, the prescription and the card
// weight row are blocked with a data error naming the drug and the field, and the loader lists the
// record in its checks; the rest of the file still loads.
#include <gtest/gtest.h>

#include "../rx/rx_fixture.h"
#include "fixture.h"
#include "lib/calc/dose.h"
#include "lib/calc/weight_row.h"
#include "lib/data/appdata.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;

namespace {

// The sound default product, so that a case using it can only be blocked by its regimen.
const char* kSyrup = R"({"item_seq": "201900001", "name": "이부시럽", "mg_per_ml": 20})";

// The regimen text is pasted between the array brackets as it stands, so one string may hold
// several regimens separated by commas. The product text lands in its own array the same way.
std::string drugWith(const std::string& regimen, const std::string& product = kSyrup) {
  return R"({"id": "ibu", "name_ko": "이부프로펜", "route": "PO", "regimens": [)" + regimen + R"(], "products": [)" +
         product + "]}";
}

// Both inputs are JSON text, so a case passes through the reader as a data file would, and the
// faults are found there rather than set by hand.
struct Case {
  std::string regimen, product;
  std::string blocked;  // the line's reason
};

// The expected text gives the drug, the product in brackets when the fault is the product's, the
// field path, the kind of fault and the value. 0e43 is plain zero and 1e400 overflows to infinity.
// The range 30 to -40 is both negative and reversed, and is reported as negative. A min/max object
// prints like an array. In the titration case the regimen's own dose is sound, yet one reversed
// step blocks it.
const Case kCases[] = {
    {R"({"id": "r", "mg_per_kg_dose": -10, "times_per_day": 3})", kSyrup,
     "데이터 오류 — 이부프로펜 mg_per_kg_dose: 음수 (-10)"},
    {R"({"id": "r", "mg_per_kg_dose": 0, "times_per_day": 3})", kSyrup, "데이터 오류 — 이부프로펜 mg_per_kg_dose: 0 (0)"},
    {R"({"id": "r", "mg_per_kg_dose": 0e43, "times_per_day": 3})", kSyrup,
     "데이터 오류 — 이부프로펜 mg_per_kg_dose: 0 (0)"},
    {R"({"id": "r", "mg_per_kg_dose": 1e400, "times_per_day": 3})", kSyrup,
     "데이터 오류 — 이부프로펜 mg_per_kg_dose: 숫자 범위 밖 (Infinity)"},
    {R"({"id": "r", "mg_per_dose": [300, 200], "times_per_day": 3})", kSyrup,
     "데이터 오류 — 이부프로펜 mg_per_dose: 범위 거꾸로 ([300, 200])"},
    {R"({"id": "r", "mg_per_kg_day": {"min": 30, "max": -40}, "times_per_day": 3})", kSyrup,
     "데이터 오류 — 이부프로펜 mg_per_kg_day: 음수 ([30, -40])"},
    {R"({"id": "r", "mg_per_kg_dose": 10, "times_per_day": [4, 3]})", kSyrup,
     "데이터 오류 — 이부프로펜 times_per_day: 범위 거꾸로 ([4, 3])"},
    {R"({"id": "r", "mg_per_kg_dose": 10, "max_mg_per_dose": -400})", kSyrup,
     "데이터 오류 — 이부프로펜 max_mg_per_dose: 음수 (-400)"},
    {R"({"id": "r", "age_bands": [{"label": "2세", "mg_per_dose": -100, "times_per_day": 3}]})", kSyrup,
     "데이터 오류 — 이부프로펜 age_bands.mg_per_dose: 음수 (-100)"},
    {R"({"id": "r", "titration": [{"mg_per_dose": 100}, {"mg_per_dose": [200, 100]}], "mg_per_dose": 100})", kSyrup,
     "데이터 오류 — 이부프로펜 titration.mg_per_dose: 범위 거꾸로 ([200, 100])"},
    {R"({"id": "r", "mg_per_kg_dose": 10})", R"({"item_seq": "1", "name": "이부시럽", "mg_per_ml": 1e-320})",
     "데이터 오류 — 이부프로펜 (이부시럽) mg_per_ml: 너무 작음 (1e-320)"},
    {R"({"id": "r", "mg_per_dose": 200})", R"({"item_seq": "1", "name": "이부정", "unit_mg": -200})",
     "데이터 오류 — 이부프로펜 (이부정) unit_mg: 음수 (-200)"},
};

// The same drug goes through the dose line and the prescription line, and both must give the
// identical reason for a patient of 60 months and 20 kg.
TEST(ImpossibleData, DoseLinesAndPrescriptionsAreBlockedWithTheirReason) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.regimen + " " + c.product);
    Drug d = drugJson(drugWith(c.regimen, c.product));
    DoseLine line = computeDrugDose(d, d.regimens[0], P(60, 20), &d.products[0]);
    EXPECT_EQ(line.blocked, c.blocked);
    // A blocked line must carry no number that could be read as a dose: mg stays at zero, and mL
    // and tablets stay absent.
    EXPECT_EQ(line.mgPerDose, (Pair{0, 0}));
    EXPECT_FALSE(line.mlPerDose || line.tabletsPerDose);
    EXPECT_EQ(rxLineFor(d, d.regimens[0], rxP(60, 20), firstProduct()).blocked, c.blocked);
  }
}

TEST(ImpossibleData, WhatStaysAllowed) {
  // Zero concentrations and counts read as absent, as before; mistyped values are the tolerant
  // reader's; a sane regimen beside a broken one still computes.
  Drug d = drugJson(drugWith(
      R"({"id": "ok", "mg_per_kg_dose": 10, "times_per_day": [0, 0], "max_mg_per_dose": 0, "interval_h": "6"},
         {"id": "bad", "mg_per_kg_dose": -1})",
      R"({"item_seq": "1", "name": "이부시럽", "mg_per_ml": 20, "unit_mg": 0, "mg_per_g": "x"})"));
  // Zero or mistyped optional fields leave no fault behind, unlike the zero mg_per_kg_dose in the
  // cases above.
  EXPECT_TRUE(d.regimens[0].faults.empty());
  EXPECT_TRUE(d.products[0].faults.empty());
  DoseLine ok = computeDrugDose(d, d.regimens[0], P(60, 20), &d.products[0]);
  EXPECT_FALSE(ok.blocked);
  // 10 mg/kg × 20 kg = 200 mg, and 200 / 20 mg/mL = 10 mL. A maximum of 0 taken literally would
  // have cut this dose.
  EXPECT_EQ(ok.mlPerDose, (Pair{10, 10}));
  // Faults belong to their own regimen, so the second is blocked while its neighbour computes.
  EXPECT_TRUE(computeDrugDose(d, d.regimens[1], P(60, 20)).blocked);
}

// The fault may sit in the dose per kg, in the concentration or inside a band; in the last row
// per_kg itself is sound and the band alone blocks it.
TEST(ImpossibleData, CardWeightRowsAreBlocked) {
  for (const char* row : {R"({"label": "소아", "per_kg": -0.01, "unit": "mg"})",
                          R"({"label": "소아", "per_kg": 0.01, "unit": "mg", "conc_mg_per_ml": -1})",
                          R"({"label": "소아", "per_kg": 1, "unit": "mg", "bands": [{"dose": [20, 10]}]})"}) {
    SCOPED_TRACE(row);
    WeightDose w = recordJson(row, readWeightDose);
    CalcResult c = calc(w, 20.0);
    EXPECT_FALSE(c.ok);
    // The reason is dereferenced just below, so the test has to stop here if it is absent.
    ASSERT_TRUE(c.blocked);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // check; the rest of the message differs by row.
    EXPECT_EQ(c.blocked->rfind("데이터 오류 — 소아 ", 0), 0u) << *c.blocked;
    EXPECT_FALSE(c.value);
  }
  // When the row names a drug, its key follows the label in brackets.
  EXPECT_EQ(calc(recordJson(R"({"label": "소아", "per_kg": 0.01, "unit": "mg", "drug": "inj_epi", "max": -1})",
                            readWeightDose),
                 20.0)
                .blocked,
            "데이터 오류 — 소아 (inj_epi) max: 음수 (-1)");
}

// Three records are faulty: regimen r1, product 9 and the card's weight row, whose range 2 to 1 is
// reversed. Regimen r2 and the second drug are sound and must not be listed.
TEST(ImpossibleData, TheLoaderListsTheRecordsAndKeepsTheFile) {
  std::map<std::string, std::string> files = {
      {"drugs", R"({"drugs": [)" + drugWith(R"({"id": "r1", "mg_per_kg_dose": -5}, {"id": "r2", "mg_per_dose": 200})",
                                            R"({"item_seq": "9", "name": "x", "mg_per_ml": 1e-320})") +
                    R"(, {"id": "good", "name_ko": "좋은약", "regimens": [{"id": "a", "mg_per_dose": 5}]}]})"},
      {"sets", R"({"sets": []})"},
      {"cards", R"({"cards": [{"id": "c1", "weight_doses": [{"label": "l", "per_kg": [2, 1], "unit": "mg"}]}]})"},
      {"sources", "[]"}};
  // Faulty values do not fail the load, and the drug that holds them is kept along with the sound
  // one.
  AppDataResult r = readAppData(files);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.data->drugs.size(), 2u);
  std::vector<DataCheck> checks = dataChecks(*r.data);
  // The count is asserted first because the lines below index the list. Order matters too: a
  // drug's regimens come before its products, and drugs before cards.
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[0].file, "data/drugs.json");
  EXPECT_EQ(checks[0].record, "drug:ibu");
  EXPECT_EQ(checks[0].part, "regimen r1");
  EXPECT_EQ(checks[0].fault.field, "mg_per_kg_dose");
  EXPECT_EQ(checks[1].part, "product 9");
  EXPECT_EQ(checks[1].fault.what, "너무 작음");
  EXPECT_EQ(checks[2].record, "card:c1");
  // A weight row is identified by its position, counted from 0, and not by its label.
  EXPECT_EQ(checks[2].part, "weight_doses 0");
  std::string counts = appDataCountsJson(*r.data);
  // The match depends on the exact key order of the written JSON, and the closing comma shows that
  // another check follows the first.
  EXPECT_NE(counts.find(R"("checks":[{"file":"data/drugs.json","record":"drug:ibu","part":"regimen r1",)"
                        R"("field":"mg_per_kg_dose","what":"음수","value":"-5"},)"),
            std::string::npos)
      << counts;
}

}  // namespace
