// Situation-sheet rows and products with numbers the data cannot mean: the line is hidden, red and
// never copied, with a data error naming the drug and the field; the loader lists them.
#include <gtest/gtest.h>

#include "lib/sheet/card_map.h"
#include "lib/sheet/prep.h"
#include "lib/sheet/sheet_data.h"

using namespace tivra;

namespace {

// Holds one sound row and seven that must be refused. Five have the impossible number in the row
// itself; negconc and tinyconc have plausible rules, and their fault lies in the product they use.
// The concentration 1e-320 is above zero, so a plain check for positive numbers would let it
// through.
const char* kSheet = R"json({
 "products": [
  {"id": "ok", "name": "에피네프린주 1mg/mL", "generic": "에피네프린", "conc": 1, "concUnit": "mg/mL", "ampMl": 1},
  {"id": "neg", "name": "음수 농도", "generic": "미다졸람", "conc": -5, "concUnit": "mg/mL", "ampMl": 1},
  {"id": "tiny", "name": "아주 묽은", "generic": "아트로핀", "conc": 1e-320, "concUnit": "mg/mL", "ampMl": 1}
 ],
 "packs": [{"pack": "t", "rows": [
  {"id": "fine", "item": "에피네프린", "rule": {"kind": "push", "unit": "mg", "perKg": 0.01}, "max": 1, "products": ["ok"], "status": "reviewed"},
  {"id": "negdose", "item": "에피네프린", "rule": {"kind": "push", "unit": "mg", "perKg": -0.01}, "products": ["ok"], "status": "reviewed"},
  {"id": "zerofixed", "item": "에피네프린", "rule": {"kind": "push", "unit": "mg", "fixed": 0e43}, "products": ["ok"], "status": "reviewed"},
  {"id": "range", "item": "에피네프린", "rule": {"kind": "push", "unit": "mg", "perKg": 0.01, "range": [0.02, 0.01]}, "products": ["ok"], "status": "reviewed"},
  {"id": "negmax", "item": "에피네프린", "rule": {"kind": "push", "unit": "mg", "perKg": 0.01}, "max": -1, "products": ["ok"], "status": "reviewed"},
  {"id": "negconc", "item": "미다졸람", "rule": {"kind": "push", "unit": "mg", "perKg": 0.1}, "products": ["neg"], "status": "reviewed"},
  {"id": "tinyconc", "item": "아트로핀", "rule": {"kind": "push", "unit": "mg", "perKg": 0.02}, "products": ["tiny"], "status": "reviewed"},
  {"id": "mix", "item": "노르에피네프린", "rule": {"kind": "infusion", "unit": "mcg/kg/min"},
   "infusion": {"unit": "mcg/kg/min", "start": 0.05, "mix": {"perKgAmount": 0.3, "amountUnit": "mg", "totalMl": -50}},
   "products": [], "status": "reviewed"}
 ]}]
})json";

TEST(PrepDataError, ImpossibleRowsAndProductsHideTheLine) {
  V2Data d = *readV2(kSheet);
  ProductMap products = d.productMap();
  PrepPatient p;
  p.weightKg = 20;
  // The sound row goes first as a control: with the same patient and products it is shown and can
  // be copied, so the failures below come from the bad numbers.
  PrepLine fine = buildPrepLine(*d.row("fine"), p, products);
  EXPECT_FALSE(fine.hidden);
  EXPECT_FALSE(fine.copyBlocked);
  struct Case {
    const char* row;
    const char* reason;
  };
  // Each reason gives the name, the path of the field, the kind of fault and the value. For a
  // product fault the name is the product's own, because that is the record to correct.
  const Case cases[] = {
      {"negdose", "데이터 오류 — 에피네프린 rule.perKg: 음수 (-0.01)"},
      {"zerofixed", "데이터 오류 — 에피네프린 rule.fixed: 0 (0)"},
      {"range", "데이터 오류 — 에피네프린 rule.range: 범위 거꾸로 ([0.02, 0.01])"},
      {"negmax", "데이터 오류 — 에피네프린 max: 음수 (-1)"},
      {"negconc", "데이터 오류 — 음수 농도 conc: 음수 (-5)"},
      {"tinyconc", "데이터 오류 — 아주 묽은 conc: 너무 작음 (1e-320)"},
      {"mix", "데이터 오류 — 노르에피네프린 infusion.mix.totalMl: 음수 (-50)"},
  };
  for (const Case& c : cases) {
    // Adds the row id to any failure inside the loop, since the checks below do not print it
    // themselves.
    SCOPED_TRACE(c.row);
    PrepLine l = buildPrepLine(*d.row(c.row), p, products);
    EXPECT_EQ(l.hidden, HIDDEN_DATA_ERROR);
    EXPECT_EQ(l.dataError, c.reason);
    EXPECT_EQ(l.severity, "red");
    EXPECT_TRUE(l.copyBlocked);
    // Hiding is not enough: the dose, both volumes and the rate must be empty, so that code which
    // ignores the hidden mark has no number to show.
    EXPECT_FALSE(l.dose || l.drawMl || l.deliverMl || l.rateMlh);
    EXPECT_EQ(hiddenText(l), std::string(c.reason) + " — 숫자 숨김");
  }
  std::vector<DataCheck> checks = sheetChecks(d);
  // Seven records are listed: the five faulty rows in sheet order, then the two products. The rows
  // that merely use a bad product are not reported again, which is why product:neg stands at index
  // 5.
  ASSERT_EQ(checks.size(), 7u);
  EXPECT_EQ(checks[0].file, "data/v2.json");
  EXPECT_EQ(checks[0].record, "row:negdose");
  EXPECT_EQ(checks[5].record, "product:neg");
  EXPECT_EQ(checks[6].fault.field, "conc");
}

}  // namespace
