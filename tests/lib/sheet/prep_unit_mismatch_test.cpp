// Doses and mixture amounts measured out of a product of another unit: mass units convert exactly,
// units, mEq and mg PE only match themselves, and any other pairing hides the line.
#include <gtest/gtest.h>

#include "lib/sheet/prep.h"
#include "lib/sheet/prep_text.h"
#include "lib/sheet/sheet_data.h"

using namespace tivra;

namespace {

// Pairs dose units with product units and checks what the engine makes of each pairing. The JSON
// holds a small sheet in which a row combines a rule or mixture in one unit with products counted
// in the same unit or another. The tests parse it once, build lines for a 20 kg patient, and
// compare the dose, the volume and the hidden reason. Each built line also goes through
// verifyPrepLine, which must accept it as built and refuse it once its product or a mixture figure
// is altered.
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
   "products": ["fen"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mix-mcg-mg", "situation": "x", "item": "x", "rule": {"kind": "infusion", "route": "IV", "unit": "mcg/kg/min"},
   "infusion": {"unit": "mcg/kg/min", "start": 0.1, "mix": {"id": "m", "perKgAmount": 300, "amountUnit": "mcg", "totalMl": 50, "diluent": "NS"}},
   "products": ["epi"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mix-g", "situation": "x", "item": "x", "rule": {"kind": "infusion", "route": "IV", "unit": "mg/kg/h"},
   "infusion": {"unit": "mg/kg/h", "start": 10, "mix": {"id": "m", "fixedAmount": 2, "amountUnit": "g", "totalMl": 100, "diluent": "NS"}},
   "products": ["mg100"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mix-insulin", "situation": "x", "item": "x", "rule": {"kind": "infusion", "route": "IV", "unit": "단위/kg/h"},
   "infusion": {"unit": "단위/kg/h", "start": 0.1, "mix": {"id": "m", "fixedAmount": 50, "amountUnit": "단위", "totalMl": 50, "diluent": "NS"}},
   "products": ["ins"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"}
 ]}]
})json";

const V2Data& sheet() {
  // Parsed on first use and kept until the program ends, so rows looked up from it stay valid
  // through the tests. The JSON must parse, since the result is dereferenced at once.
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
  // The dose is in the rule's own unit and not the product's: 200 mcg from a mg/mL product is
  // expected as 200, with 0.2 mL to draw. The hero is the main figure shown, which is the volume
  // for a bolus and the starting rate for a mixture.
  OptNum dose, drawMl, hero;
  const char* heroUnit;
  // A unit mismatch is red, while a line that only waits for a product choice stays ok.
  const char* severity;
  // True for each hidden case in the table, including the one still waiting for a choice.
  bool copyBlocked;
};

}  // namespace

TEST(PrepUnitMismatch, DoseAndMixtureUnitsAgainstTheProduct) {
  // An absent number, which is different from zero: a hidden line must have no dose at all, and a
  // dose of 0 would fail.
  const OptNum no;
  const char* mismatch = HIDDEN_PRODUCT_UNIT;
  // The conversions can be followed by hand at 20 kg. 0.1 mg is 100 mcg, or 2 mL of 50 mcg/mL; 10
  // mcg/kg is 200 mcg, or 0.2 mL of 1 mg/mL; 1 g is 1000 mg, or 10 mL of 100 mg/mL. 20 mg PE/kg is
  // 400 mg PE, or 8 mL of 50 mg PE/mL, yet the same number in plain mg is refused because mg and
  // mg PE do not convert.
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
    // With no choice made, a row with a single product still uses it, while the row with two waits
    // for one unless its dilution is product-independent.
    if (c.productId) o.productId = c.productId;
    PrepLine l = buildPrepLine(*sheet().row(c.row), p, products(), o);
    EXPECT_EQ(l.hidden.value_or(""), c.hidden ? c.hidden : "");
    EXPECT_EQ(l.dose, c.dose);
    EXPECT_EQ(l.drawMl, c.drawMl);
    // The number is wrapped so that a line without a hero compares equal to the absent value and
    // is never dereferenced.
    EXPECT_EQ(l.hero ? OptNum(l.hero->n) : no, c.hero);
    EXPECT_EQ(l.hero ? l.hero->unit : "", c.heroUnit);
    EXPECT_EQ(l.severity, c.severity);
    EXPECT_EQ(l.copyBlocked, c.copyBlocked);
    // The back-check must accept hidden lines too; having no figures to compare is not an error.
    EXPECT_TRUE(verifyPrepLine(l));
    // An empty reason never equals the mismatch, so lines that are shown take the other branch,
    // and so does the line waiting for its product.
    if (l.hidden == mismatch) {
      // Hiding has to clear the intermediate results as well as the dose and volume checked above,
      // so that no other reader of the line can print them.
      EXPECT_FALSE(l.rawDose || l.actualDose || l.infusion || l.dilution || l.dilutionSuggestion);
    } else {
      // A conversion by 1000 must not look like an error to the engine's own recalculation, nor
      // like a dose moved by rounding.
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
  // The untouched line must pass first; otherwise the refusals below could have another cause than
  // the swapped product.
  ASSERT_TRUE(verifyPrepLine(l));
  // Only the product changes. The line keeps its 0.1 mg and 2 mL, which can no longer be compared
  // because units do not convert to mg.
  l.product = products().at("ins");
  EXPECT_FALSE(verifyPrepLine(l));
  // The same with mEq, the other kind of unit that only matches itself.
  l.product = products().at("bic");
  EXPECT_FALSE(verifyPrepLine(l));
}

// The mixture's amount is printed in the mixture's own unit whatever unit the product counts in,
// and the back-check recomputes amount, concentration and rate.
TEST(PrepUnitMismatch, MixtureAmountInItsOwnUnit) {
  struct Case {
    const char* row;
    // The amount counts in the mixture's unit, so 300 mcg/kg at 20 kg is 6000 although the product
    // is in mg. The raw volume is the product drawn before the diluent is added.
    double drugAmount, rawMl, finalConc;
    // In these cases the concentration takes the drug unit of the dose rate: a mixture of 1 mg run
    // in mcg/kg/h is given in mcg/mL, and one of 2 g run in mg/kg/h in mg/mL.
    const char* concUnit;
    double startMlh;
    const char* text;  // the mixture part of the preparation text
  };
  // The insulin case has no conversion: 50 units are 0.5 mL of 100 units/mL, made up to 50 mL at 1
  // unit/mL, and 0.1 units/kg/h at 20 kg is 2 units/h, or 2 mL/h.
  const Case cases[] = {
      // 0.05 mg/kg at 20 kg = 1 mg = 1000 mcg = 20 mL of 50 mcg/mL, in 50 mL: 20 mcg/mL; 1 mcg/kg/h = 1 mL/h.
      {"mix-mcg", 1, 20, 20, "mcg/mL", 1, "펜타닐 50 mcg/mL 20 mL (1 mg) + NS → 총 50 mL (20 mcg/mL)"},
      // 300 mcg/kg at 20 kg = 6000 mcg = 6 mL of 1 mg/mL, in 50 mL: 120 mcg/mL; 0.1 mcg/kg/min = 1 mL/h.
      {"mix-mcg-mg", 6000, 6, 120, "mcg/mL", 1, "에피네프린 1 mg/mL 6 mL (6,000 mcg) + NS → 총 50 mL (120 mcg/mL)"},
      // 2 g = 20 mL of 100 mg/mL, in 100 mL: 20 mg/mL; 10 mg/kg/h at 20 kg = 200 mg/h = 10 mL/h.
      {"mix-g", 2, 20, 20, "mg/mL", 10, "포도당 100 mg/mL 20 mL (2 g) + NS → 총 100 mL (20 mg/mL)"},
      {"mix-insulin", 50, 0.5, 1, "단위/mL", 2, "인슐린 100 단위/mL 0.5 mL (50 단위) + NS → 총 50 mL (1 단위/mL)"},
  };
  PrepPatient p;
  p.weightKg = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    PrepLine l = buildPrepLine(*sheet().row(c.row), p, products());
    // The checks below dereference the infusion, so a line without one ends the whole test here,
    // along with the cases after it.
    ASSERT_TRUE(l.infusion);
    // These comparisons are exact, with no tolerance, so a residue left by a unit conversion would
    // fail.
    EXPECT_EQ(l.infusion->drugAmount, c.drugAmount);
    EXPECT_EQ(l.infusion->rawMl, c.rawMl);
    EXPECT_EQ(l.infusion->finalConc.n, c.finalConc);
    EXPECT_EQ(l.infusion->finalConc.unit, c.concUnit);
    EXPECT_EQ(l.infusion->startMlh, c.startMlh);
    // Searched for as a part, because the weight stands before it in the text and the starting
    // rate after it.
    EXPECT_NE(prepText(l).value_or("").find(c.text), std::string::npos) << prepText(l).value_or("");
    EXPECT_TRUE(verifyPrepLine(l));
    EXPECT_FALSE(l.hasFlag("backcalcMismatch"));
    // Each figure the line states, put wrong, fails the back-check.
    auto tampered = [&](auto change) {
      // The change is made on a copy with one field altered, so each refusal comes from that field
      // disagreeing with the rest, and the next check starts from the good line.
      PrepLine t = l;
      change(*t.infusion);
      return verifyPrepLine(t);
    };
    // A factor of 1000 in either direction is what a mix-up of mg and mcg would produce.
    EXPECT_FALSE(tampered([](PrepInfusion& f) { f.drugAmount *= 1000; })) << "the amount";
    EXPECT_FALSE(tampered([](PrepInfusion& f) { f.drugAmount /= 1000; })) << "the amount";
    // An error of 2 percent has to exceed the tolerance: 20 mcg/mL becomes 20.4.
    EXPECT_FALSE(tampered([](PrepInfusion& f) { f.finalConc.n *= 1.02; })) << "the concentration";
    // The added 0.2 mL/h is a large error at 1 mL/h but only 2 percent at the 10 mL/h of the
    // glucose case, and both must fail.
    EXPECT_FALSE(tampered([](PrepInfusion& f) { f.startMlh = *f.startMlh + 0.2; })) << "the rate";
    EXPECT_FALSE(tampered([](PrepInfusion& f) { f.startMlh = *f.startMlh * 0.8; })) << "the rate";
    // For the first case 1 mL/h carries 20 mcg/h, which at 20 kg is 1 mcg/kg/h; the altered line
    // claims 10.
    EXPECT_FALSE(tampered([](PrepInfusion& f) { f.perMlh = *f.perMlh * 10; })) << "the dose of 1 mL/h";
  }
}
