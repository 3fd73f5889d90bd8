// Doses and mixture amounts measured out of a product of another unit: mass units convert exactly,
// units, mEq and mg PE only match themselves, and any other pairing hides the line.
#include <gtest/gtest.h>

#include "lib/sheet/prep.h"
#include "lib/sheet/sheet_data.h"

using namespace tivra;

namespace {

const char* kSheet = R"json({
 "products": [
  {"id": "ins", "name": "인슐린 100단위/mL", "generic": "인슐린", "conc": 100, "concUnit": "단위/mL", "ampMl": 10},
  {"id": "fen", "name": "펜타닐 50mcg/mL", "generic": "펜타닐", "conc": 50, "concUnit": "mcg/mL", "ampMl": 2},
  {"id": "epi", "name": "에피네프린 1mg/mL", "generic": "에피네프린", "conc": 1, "concUnit": "mg/mL", "ampMl": 1},
  {"id": "mg100", "name": "포도당 100mg/mL", "generic": "포도당", "conc": 100, "concUnit": "mg/mL", "ampMl": 10},
  {"id": "bic", "name": "중탄산나트륨 1mEq/mL", "generic": "중탄산나트륨", "conc": 1, "concUnit": "mEq/mL", "ampMl": 20},
  {"id": "fos", "name": "포스페니토인 50mg PE/mL", "generic": "포스페니토인", "conc": 50, "concUnit": "mg PE/mL", "ampMl": 10}
 ],
 "growth": {"wfa": {"M": [[0, 2.5, 3.3, 4.3]], "F": [[0, 2.4, 3.2, 4.2]]}},
 "packs": [{"pack": "t", "title": "t", "generatedAt": "2026-01-01", "rows": [
  {"id": "mg-units", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "mg", "perKg": 0.1},
   "products": ["ins"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mg-mcg", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "mg", "fixed": 0.1},
   "products": ["fen"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mcg-mg", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "mcg", "perKg": 10},
   "products": ["epi"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ug-mg", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "µg", "fixed": 200},
   "products": ["epi"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "g-mg", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "g", "fixed": 1},
   "products": ["mg100"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "units-units", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "단위", "fixed": 10},
   "products": ["ins"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "U-units", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "U", "fixed": 10},
   "products": ["ins"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "units-mg", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "단위", "fixed": 10},
   "products": ["epi"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "meq", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "mEq", "perKg": 1},
   "products": ["bic"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mg-pe", "situation": "x", "item": "x", "rule": {"kind": "bolusOver", "route": "IV", "unit": "mg", "perKg": 20},
   "overMin": 10, "products": ["fos"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "pe-pe", "situation": "x", "item": "x", "rule": {"kind": "bolusOver", "route": "IV", "unit": "mg PE", "perKg": 20},
   "overMin": 10, "products": ["fos"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "choose", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "mg", "fixed": 0.1},
   "products": ["ins", "epi"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "indep", "situation": "x", "item": "x", "rule": {"kind": "push", "route": "IV", "unit": "mg", "fixed": 0.1},
   "dilution": {"mode": "amp", "diluent": "NS", "toConc": 0.1, "productIndependent": true},
   "products": ["ins", "epi"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mix-units", "situation": "x", "item": "x", "rule": {"kind": "infusion", "route": "IV", "unit": "mcg/kg/min"},
   "infusion": {"unit": "mcg/kg/min", "start": 0.1, "mix": {"id": "m", "perKgAmount": 0.3, "amountUnit": "mg", "totalMl": 50, "diluent": "NS"}},
   "products": ["ins"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mix-mcg", "situation": "x", "item": "x", "rule": {"kind": "infusion", "route": "IV", "unit": "mcg/kg/h"},
   "infusion": {"unit": "mcg/kg/h", "start": 1, "mix": {"id": "m", "perKgAmount": 0.05, "amountUnit": "mg", "totalMl": 50, "diluent": "NS"}},
   "products": ["fen"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"}
 ]}]
})json";

const V2Data& sheet() {
  static const V2Data d = *readV2(kSheet);
  return d;
}
const ProductMap& products() {
  static const ProductMap m = sheet().productMap();
  return m;
}

struct Case {
  const char* name;
  const char* row;
  const char* productId;  // nullptr: no choice made
  const char* hidden;     // nullptr: none
  OptNum dose, drawMl, hero;
  const char* heroUnit;
  const char* severity;
  bool copyBlocked;
};

}  // namespace

TEST(PrepUnitMismatch, DoseAndMixtureUnitsAgainstTheProduct) {
  const OptNum no;
  const char* mismatch = HIDDEN_PRODUCT_UNIT;
  Case cases[] = {
      {"mg dose, units product", "mg-units", nullptr, mismatch, no, no, no, "", "red", true},
      {"mg dose, mcg/mL product: x1000", "mg-mcg", nullptr, nullptr, 0.1, 2, 2, "mL", "ok", false},
      {"mcg dose, mg/mL product: /1000", "mcg-mg", nullptr, nullptr, 200, 0.2, 0.2, "mL", "ok", false},
      {"µg spelling read as mcg", "ug-mg", nullptr, nullptr, 200, 0.2, 0.2, "mL", "ok", false},
      {"g dose, mg/mL product: x1000", "g-mg", nullptr, nullptr, 1, 10, 10, "mL", "ok", false},
      {"units dose, units product", "units-units", nullptr, nullptr, 10, 0.1, 0.1, "mL", "ok", false},
      {"U spelling read as units", "U-units", nullptr, nullptr, 10, 0.1, 0.1, "mL", "ok", false},
      {"units dose, mg/mL product", "units-mg", nullptr, mismatch, no, no, no, "", "red", true},
      {"mEq dose, mEq/mL product", "meq", nullptr, nullptr, 20, 20, 20, "mL", "ok", false},
      {"mg dose, mg PE/mL product", "mg-pe", nullptr, mismatch, no, no, no, "", "red", true},
      {"mg PE dose, mg PE/mL product", "pe-pe", nullptr, nullptr, 400, 8, 8, "mL", "ok", false},
      // The check waits for the choice: before it the dose is still given, as for any needed choice.
      {"choice needed", "choose", nullptr, "needProduct", 0.1, no, no, "", "ok", true},
      {"units product chosen", "choose", "ins", mismatch, no, no, no, "", "red", true},
      {"mg product chosen", "choose", "epi", nullptr, 0.1, 0.1, 0.1, "mL", "ok", false},
      // A product-independent dilution works from the first choice until one is made.
      {"independent, first choice units", "indep", nullptr, mismatch, no, no, no, "", "red", true},
      {"independent, mg product chosen", "indep", "epi", nullptr, 0.1, 1, 1, "mL", "ok", false},
      {"mixture in mg, units product", "mix-units", nullptr, mismatch, no, no, no, "", "red", true},
      // 1 mg = 1000 mcg = 20 mL of 50 mcg/mL in 50 mL (20 mcg/mL); 1 mcg/kg/h at 20 kg = 1 mL/h.
      {"mixture in mg, mcg/mL product", "mix-mcg", nullptr, nullptr, 1, 20, 1, "mL/h", "orange", false},
  };
  PrepPatient p;
  p.weightKg = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepOptions o;
    if (c.productId) o.productId = c.productId;
    PrepLine l = buildPrepLine(*sheet().row(c.row), p, products(), o);
    EXPECT_EQ(l.hidden.value_or(""), c.hidden ? c.hidden : "");
    EXPECT_EQ(l.dose, c.dose);
    EXPECT_EQ(l.drawMl, c.drawMl);
    EXPECT_EQ(l.hero ? OptNum(l.hero->n) : no, c.hero);
    EXPECT_EQ(l.hero ? l.hero->unit : "", c.heroUnit);
    EXPECT_EQ(l.severity, c.severity);
    EXPECT_EQ(l.copyBlocked, c.copyBlocked);
    EXPECT_TRUE(verifyPrepLine(l));
    if (l.hidden == mismatch) {
      EXPECT_FALSE(l.rawDose || l.actualDose || l.infusion || l.dilution || l.dilutionSuggestion);
    } else {
      EXPECT_FALSE(l.hasFlag("backcalcMismatch"));
      EXPECT_FALSE(l.hasFlag("roundingDrift"));
    }
  }
}

// The back-check refuses millilitres of a product that cannot hold the line's dose.
TEST(PrepUnitMismatch, BackCheckRefusesAProductOfAnotherUnit) {
  PrepPatient p;
  p.weightKg = 20;
  PrepLine l = buildPrepLine(*sheet().row("mg-mcg"), p, products());
  ASSERT_TRUE(verifyPrepLine(l));
  l.product = products().at("ins");
  EXPECT_FALSE(verifyPrepLine(l));
  l.product = products().at("bic");
  EXPECT_FALSE(verifyPrepLine(l));
}
