/*
 * Checks the dose-line engine against one table of patients, options and expected results. The
 * small helpers build the inputs inside the table: a chosen product, a typed order, or a patient
 * with extra fields set. The loop then sends each case through the fixture's line(), which looks
 * up the row, builds the line and back-checks it, and compares the result field by field. Expected
 * numbers come from the fixture sheet, so the table and the sheet must be changed together. The
 * cases share only constant sheet data, so their order does not matter.
 */
#include "lib/sheet/prep.h"

#include <gtest/gtest.h>

#include "lib/sheet/prep_steps.h"
#include "prep_fixture.h"

using namespace tivra;
using namespace prep_fixture;

namespace {

// Picks one product for a row that lists several. The id should be one the row lists: mid-in needs
// mid1 or mid5. The choice changes the volume and the flags but not the dose; 5.4 mg stays 5.4 mg
// with either one.
PrepOptions product(const char* id) {
  PrepOptions o;
  o.productId = id;
  return o;
}
// Describes a dose typed by the user, per kilogram or fixed; the cases fill one of the two and
// leave the other empty. Both have the same type, so swapping them compiles: order(1, no, "mg")
// for 20 kg means 20 mg, while order(no, 1, "mg") would mean 1 mg in total. The unit may differ
// from the row's, as 1000 mcg/kg on ket's mg row, which must again give 20 mg.
PrepOptions order(OptNum perKg, OptNum fixed, const char* unit) {
  PrepOptions o;
  // The values are matched by position, so their order has to follow the one PrepOrder expects.
  o.order = PrepOrder{perKg, fixed, unit};
  return o;
}
// Lets a table entry set patient fields that kg() does not cover. The patient is taken by value,
// so f edits a private copy that is then returned. The parameter is a plain function pointer, so a
// lambda passed here must not capture anything.
PrepPatient with(PrepPatient p, void (*f)(PrepPatient&)) {
  f(p);
  return p;
}

// One table entry, filled by position. A field added in the middle shifts the values after it in
// all entries, and neighbours of the same type, such as dose, drawMl and hero, would be mixed up
// without a compile error.
struct Case {
  const char* name;
  const char* row;
  PrepPatient patient;
  PrepOptions opts;
  const char* hidden;  // nullptr: none
  // The dose is in the unit of the row or infusion, drawMl is the volume of product to draw, and
  // hero is the main figure shown. They can differ: ne-peds at 20 kg has dose 0.05 mcg/kg/min,
  // draws 0.3 × 20 = 6 mg as 6 mL, and runs at 0.5 mL/h, since 0.05 × 20 × 60 = 60 mcg/h from a
  // 120 mcg/mL mixture.
  OptNum dose, drawMl, hero;
  // Compared only when the line has a hero; entries without one leave it as an empty string.
  const char* heroUnit;
  Texts flags;
  const char* severity;
  // Kept apart from severity because the two do not follow each other. The red entries block
  // copying, but so do hidden lines with severity "ok", such as one waiting for a weight, an age
  // or a product. The gray and orange entries stay copyable.
  bool copyBlocked;
};

}  // namespace

// Every line the engine builds, with its dose, volume, figure, flags, severity and copy rule.
TEST(Prep, LinesTable) {
  // Means that the value must be absent, not that it goes unchecked. Absent also differs from
  // zero: epi-tiny at 4 kg expects a volume of 0, because 0.004 mL is cut down to nothing.
  const OptNum no;
  // Volumes are cut down, not rounded to nearest: ketamine 87.5 mg at 50 mg/mL is 1.75 mL and
  // gives 1.7. Nasal volumes come out 0.1 mL above dose over concentration: 0.9 mg at 5 mg/mL is
  // 0.18 and gives 0.28. Limits are tested on both sides, such as ket's ageBlock of 3 with ages 2
  // and 3 months. A cap does not silence a warning: a morphine order of 1 mg/kg at 40 kg is cut
  // from 40 to 10 mg and still carries adultMaxExceeded.
  Case cases[] = {
      {"epi arrest 18 kg", "epi", kg(18), {}, nullptr, 0.18, 1.8, 1.8, "mL", {}, "ok", false},
      {"epi adult fixed", "epi-adult", kg(70, 600), {}, nullptr, 1, 10, 10, "mL", {}, "ok", false},
      {"epi cap at 120 kg", "epi", kg(120, 600), {}, nullptr, 1, 10, 10, "mL", {"maxApplied"}, "gray", false},
      {"epi no weight", "epi", PrepPatient{}, {}, "needWeight", no, no, no, "", {}, "ok", true},
      {"epi IM child unknown age", "epi-im", kg(18), {}, nullptr, 0.18, 0.18, 0.18, "mL", {}, "ok", false},
      {"epi IM capped 0.3 for a child", "epi-im", kg(35), {}, nullptr, 0.3, 0.3, 0.3, "mL", {"maxApplied"}, "gray", false},
      {"epi IM adult unknown age 0.5", "epi-im", kg(60), {}, nullptr, 0.5, 0.5, 0.5, "mL", {"maxApplied"}, "gray", false},
      {"midazolam IN no choice", "mid-in", kg(18), {}, "needProduct", 5.4, no, no, "", {}, "ok", true},
      {"midazolam IN 5 mg/mL", "mid-in", kg(18), product("mid5"), nullptr, 5.4, 1.1, 1.1, "mL", {"roundingDrift"}, "gray", false},
      {"midazolam IN 1 mg/mL", "mid-in", kg(18), product("mid1"), nullptr, 5.4, 5.5, 5.5, "mL",
       {"nostrilOver1mL", "inWrongConc"}, "red", true},
      {"midazolam IN 5 mg/mL small", "mid-in", kg(3), product("mid5"), nullptr, 0.9, 0.28, 0.28, "mL", {}, "ok", false},
      {"atropine floor", "atr", kg(3), {}, nullptr, 0.1, 0.2, 0.2, "mL", {"minApplied"}, "gray", false},
      {"atropine above the floor", "atr", kg(10), {}, nullptr, 0.2, 0.4, 0.4, "mL", {}, "ok", false},
      {"phenytoin 70 kg", "pht", kg(70, 600), {}, nullptr, 1400, 28, 28, "mL", {"manyAmps"}, "orange", false},
      {"phenytoin 10 kg", "pht", kg(10), {}, nullptr, 200, 4, 4, "mL", {}, "ok", false},
      {"norepinephrine peds", "ne-peds", kg(20), {}, nullptr, 0.05, 6, 0.5, "mL/h", {}, "ok", false},
      {"norepinephrine adult", "ne-adult", kg(70, 600), {}, nullptr, 5, 4, 18.7, "mL/h", {}, "ok", false},
      {"dopamine no choice", "dopa", kg(20), {}, "needProduct", no, no, no, "", {}, "ok", true},
      {"dopamine premix", "dopa", kg(20), product("dopa16"), nullptr, 5, 187, 1, "mL/h", {"mixOverVolume"}, "red", true},
      {"dopamine 40 mg/mL", "dopa", kg(20), product("dopa40"), nullptr, 5, 7.5, 1, "mL/h", {}, "ok", false},
      {"fentanyl drip", "fen-drip", kg(20), {}, nullptr, 1, 20, 1, "mL/h", {"manyAmps"}, "orange", false},
      {"fentanyl drip small", "fen-drip", kg(5), {}, nullptr, 1, 5, 1, "mL/h", {}, "ok", false},
      {"unknown rate unit", "k-drip", kg(20), {}, HIDDEN_RATE, no, no, no, "", {}, "red", true},
      {"infusion without a start dose", "no-start", kg(20), {}, HIDDEN_RATE, no, no, no, "", {}, "red", true},
      {"mixture without a volume", "no-volume", kg(20), {}, HIDDEN_RATE, no, no, no, "", {}, "red", true},
      {"insulin drip", "ins-drip", kg(50), {}, nullptr, 0.1, 0.5, 5, "mL/h", {}, "ok", false},
      {"ketamine obese", "ket", with(kg(120, 600), [](PrepPatient& p) { p.heightCm = 170; p.sex = "M"; }), {}, nullptr,
       87.5, 1.7, 1.7, "mL", {}, "ok", false},
      {"ketamine obese without sex", "ket", with(kg(120, 600), [](PrepPatient& p) { p.heightCm = 170; }), {}, "needSex",
       no, no, no, "", {}, "ok", true},
      {"ketamine obese without height", "ket", kg(120, 600), {}, nullptr, 120, 2.4, 2.4, "mL", {}, "ok", false},
      {"ketamine age block", "ket", kg(5, 2), {}, "ageBlocked", no, no, no, "", {}, "red", true},
      {"ketamine at the age block", "ket", kg(5, 3), {}, nullptr, 5, 0.1, 0.1, "mL", {}, "ok", false},
      {"defibrillation", "defib", kg(20), {}, nullptr, no, no, 40, "J", {}, "ok", false},
      {"cardioversion", "cardiov", kg(20), {}, nullptr, no, no, 10, "J", {}, "ok", false},
      {"amiodarone neonate by age", "amio", kg(4, 0), {}, "ageBlocked", no, no, no, "", {}, "red", true},
      {"amiodarone 4 kg age unknown", "amio", kg(4), {}, "ageBlocked", no, no, no, "", {}, "red", true},
      {"amiodarone 1 month", "amio", kg(4, 1), {}, nullptr, 20, 0.4, 0.4, "mL", {}, "ok", false},
      {"amiodarone neonate mark", "amio", with(kg(5), [](PrepPatient& p) { p.neonate = true; }), {}, "ageBlocked",
       no, no, no, "", {}, "red", true},
      {"morphine dose dilution", "mor", kg(18), {}, nullptr, 1.8, 0.18, 0.18, "mL", {}, "ok", false},
      {"morphine order far above adult max", "mor", kg(40), order(1, no, "mg"), nullptr, 10, 1, 1, "mL",
       {"orderDoseDiffers", "maxApplied", "adultMaxExceeded"}, "red", true},
      {"naloxone portion", "nal", kg(10), {}, nullptr, 0.1, 2.5, 2.5, "mL", {}, "ok", false},
      {"fentanyl too small", "fen-push", kg(3), {}, nullptr, 3, 0.06, 0.06, "mL", {"needsDilution"}, "orange", false},
      {"fentanyl measurable", "fen-push", kg(10), {}, nullptr, 10, 0.2, 0.2, "mL", {}, "ok", false},
      {"fentanyl vial too small", "fen-vial", kg(3), {}, nullptr, 3, 0.06, 0.06, "mL", {"needsDilution"}, "orange", false},
      {"epinephrine floors to 0 mL", "epi-tiny", kg(4), {}, nullptr, 4, 0, 0, "mL", {"needsDilution", "roundingDrift"}, "orange", false},
      {"glucose without products", "glu", kg(10), {}, nullptr, 5, no, 5, "g", {}, "ok", false},
      {"glucose capped", "glu", kg(60, 600), {}, nullptr, 25, no, 25, "g", {"maxApplied"}, "gray", false},
      {"NS bolus", "ns", kg(18), {}, nullptr, 360, no, 360, "mL", {}, "ok", false},
      {"NS bolus capped", "ns", kg(60, 600), {}, nullptr, 1000, no, 1000, "mL", {"maxApplied"}, "gray", false},
      {"ETT cuffed 30 months", "ett-c", kg(14, 30), {}, nullptr, no, no, 4, "mm", {}, "ok", false},
      {"ETT uncuffed 30 months", "ett-u", kg(14, 30), {}, nullptr, no, no, 4.5, "mm", {}, "ok", false},
      {"ETT depth 30 months", "ett-d", kg(14, 30), {}, nullptr, no, no, 12, "cm", {}, "ok", false},
      {"ETT depth by age", "ett-a", kg(14, 30), {}, nullptr, no, no, 13, "cm", {}, "ok", false},
      {"ETT without age", "ett-c", kg(14), {}, "needAge", no, no, no, "", {}, "ok", true},
      {"ETT depth without age", "ett-a", kg(14), {}, "needAge", no, no, no, "", {}, "ok", true},
      {"ETT from 144 months", "ett-c", kg(40, 144), {}, nullptr, no, no, no, "", {}, "ok", false},
      {"nasal depth text only", "nasal", kg(14, 30), {}, nullptr, no, no, no, "", {}, "ok", false},
      {"blade without weight", "blade", PrepPatient{}, {}, "needWeight", no, no, no, "", {}, "ok", true},
      {"i-gel without age", "igel", kg(10), {}, "needAge", no, no, no, "", {}, "ok", true},
      {"info line", "info", PrepPatient{}, {}, nullptr, no, no, no, "", {}, "ok", false},
      {"estimated weight", "epi", with(kg(18, 60), [](PrepPatient& p) { p.weightSource = "추정"; }), {}, nullptr, 0.18,
       1.8, 1.8, "mL", {"estimatedWeight"}, "gray", false},
      {"orange growth guard", "epi", with(kg(18, 60), [](PrepPatient& p) { p.weightGuard = "orange"; }), {}, nullptr,
       0.18, 1.8, 1.8, "mL", {"ageWeightMismatch"}, "orange", false},
      {"red growth guard", "epi", with(kg(40, 12), [](PrepPatient& p) { p.weightGuard = "red"; }), {}, "weightRed", no,
       no, no, "", {}, "red", true},
      {"red growth guard confirmed", "epi",
       with(kg(40, 12), [](PrepPatient& p) { p.weightGuard = "red"; p.weightConfirmed = true; }), {}, nullptr, 0.4, 4,
       4, "mL", {}, "ok", false},
      {"red guard hides equipment too", "blade", with(kg(25, 12), [](PrepPatient& p) { p.weightGuard = "red"; }), {},
       "weightRed", no, no, no, "", {}, "red", true},
      {"180 kg", "epi", kg(180, 600), {}, nullptr, 1, 10, 10, "mL", {"implausibleWeight", "maxApplied"}, "red", true},
      {"180 kg info line", "info", kg(180, 600), {}, nullptr, no, no, no, "", {"implausibleWeight"}, "red", true},
      {"180 kg confirmed", "epi", with(kg(180, 600), [](PrepPatient& p) { p.weightConfirmed = true; }), {}, nullptr, 1,
       10, 10, "mL", {"maxApplied"}, "gray", false},
      {"150 kg is plausible", "epi", kg(150, 600), {}, nullptr, 1, 10, 10, "mL", {"maxApplied"}, "gray", false},
      // Typed orders: converted between g, mg and mcg exactly; any other unit gives no number.
      {"order equal to the row", "ket", kg(20, 60), order(1, no, "mg"), nullptr, 20, 0.4, 0.4, "mL", {}, "ok", false},
      {"order in mcg/kg on a mg row", "ket", kg(20, 60), order(1000, no, "mcg"), nullptr, 20, 0.4, 0.4, "mL", {}, "ok", false},
      {"order 2 mg/kg", "ket", kg(20, 60), order(2, no, "mg"), nullptr, 40, 0.8, 0.8, "mL", {"orderDoseDiffers"}, "gray", false},
      {"order 100 mcg/kg on a mg row", "ket", kg(20, 60), order(100, no, "µg"), nullptr, 2, 0.04, 0.04, "mL",
       {"orderDoseDiffers", "needsDilution"}, "orange", false},
      {"order fixed in g on a mcg row", "fen-push", kg(20, 60), order(no, 0.00005, "g"), nullptr, 50, 1, 1, "mL",
       {"orderDoseDiffers"}, "gray", false},
      {"order in units on a mg row", "ket", kg(20, 60), order(1, no, "단위"), HIDDEN_ORDER_UNIT, no, no, no, "", {}, "red", true},
      {"order in mg on a mL row", "ns", kg(20, 60), order(no, 100, "mg"), nullptr, 400, no, 400, "mL", {}, "ok", false},
  };
  // The checks use EXPECT, so one wrong entry does not stop the rest and a single run lists all
  // mismatches.
  for (auto& c : cases) {
    // Adds the case name to failures until the end of this pass, including those raised inside
    // line(), which by itself reports just the row id. Several cases share a row, so the id alone
    // would not identify one.
    SCOPED_TRACE(c.name);
    PrepLine l = line(c.row, c.patient, c.opts);
    // A null pointer must become an empty optional here, since making a string from a null pointer
    // is undefined. A hidden line may still carry a dose: mid-in without a product gives
    // needProduct together with 5.4 mg.
    EXPECT_EQ(l.hidden, c.hidden ? OptText(c.hidden) : OptText());
    // Numbers are compared exactly, without a tolerance, so the engine has to deliver the same
    // double as the literal in the table. An empty optional equals only another empty one.
    EXPECT_EQ(l.dose, c.dose);
    EXPECT_EQ(l.drawMl, c.drawMl);
    // Takes the number out of the hero so that a line without one compares as empty instead of
    // being dereferenced.
    EXPECT_EQ(l.hero ? OptNum(l.hero->n) : OptNum(), c.hero);
    // The guard avoids reading a hero that is absent; the comparison above has already reported it
    // if one was expected.
    if (l.hero) EXPECT_EQ(l.hero->unit, c.heroUnit);
    // Compares the full list, so an extra flag fails the case just as a lost one does.
    EXPECT_EQ(l.flags, c.flags);
    EXPECT_EQ(l.severity, c.severity);
    EXPECT_EQ(l.copyBlocked, c.copyBlocked);
    EXPECT_TRUE(verifyPrepLine(l));  // every line the engine builds passes its own back-check
  }
}
