// The pump calculator's containers, standard mixtures and number writing.
#include <gtest/gtest.h>

#include "lib/calc/infusion_mix.h"

namespace tivra {
namespace {

Product amp(double mgPerMl, std::vector<double> mls, const char* word = "앰플") {
  Product p;
  p.mg_per_ml = mgPerMl;
  for (double ml : mls) p.ampules.push_back({ml, word});
  return p;
}
Drug drugWith(const char* id) {
  Drug d;
  d.id = id;
  return d;
}
InfusionDefault standard(double amount, const char* unit, double totalMl = 1, bool neat = false) {
  InfusionDefault s;
  s.amount = amount;
  s.unit = unit;
  s.total_ml = totalMl;
  s.neat = neat;
  return s;
}

TEST(InfusionMix, Containers) {
  auto cs = containersFor(amp(1, {4}));
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].label, "4 mL 앰플 · 4 mg");
  EXPECT_EQ(cs[0].amount, 4);
  Product ins;
  ins.units_per_ml = 100;
  ins.ampules = {{10, "바이알"}};
  cs = containersFor(ins);
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_TRUE(cs[0].units);
  EXPECT_EQ(cs[0].label, "10 mL 바이알 · 1000 U");
  Product powder;
  powder.per_container = PerContainer{1000, "바이알"};
  cs = containersFor(powder);
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].ml, 0);
  EXPECT_EQ(cs[0].label, "1바이알 · 1 g (용해)");
  EXPECT_TRUE(containersFor(Product{}).empty());
}

TEST(InfusionMix, StandardMixtures) {
  struct Case {
    const char* name;
    Drug drug;
    InfusionDefault def;
    Product product;
    size_t idx;
    double count, dil;
    bool incl;
    const char* mark;
  };
  Product insulin;
  insulin.units_per_ml = 100;
  insulin.ampules = {{10, "바이알"}};
  Case cases[] = {
      // A container at the standard concentration: whole containers to the first volume, no diluent.
      {"midazolam", drugWith("inj_midazolam"), standard(1, "mg"), amp(1, {5}), 0, 10, 0, true, "ok"},
      // Given undiluted.
      {"propofol", drugWith("inj_propofol"), standard(10, "mg", 1, true), amp(10, {20}), 0, 1, 0, true, "ok"},
      // A syringe-pump drug tries 50 mL first: 1 ampoule of 2 g to 50 mL is 40 mg/mL.
      {"magnesium", drugWith("inj_magnesium"), standard(40, "mg"), amp(100, {20}), 0, 1, 50, false, "ok"},
      // A bag drug tries 250 mL first: 4 mg to 250 mL is 16 mcg/mL.
      {"norepinephrine", drugWith("inj_norepinephrine"), standard(16, "mcg"), amp(1, {4}), 0, 1, 250, false, "ok"},
      // The second container size fits where the first does not.
      {"second size", drugWith("inj_norepinephrine"), standard(16, "mcg"), amp(1, {3, 4}), 1, 1, 250, false, "ok"},
      // Units: a tenth of the vial (1 mL) in 100 mL is 1 unit/mL.
      {"insulin", drugWith("inj_insulin_regular"), standard(1, "U"), insulin, 0, 0.1, 100, false, "ok"},
      // Nothing fits: the nearest whole count at the first volume, marked "off".
      {"off", drugWith("inj_x"), standard(10, "mcg"), amp(1, {3}), 0, 1, 250, false, "off"},
      // Grams per mL: 1 g/mL is 1000 mg/mL; with a 1,000 mg/mL product the container itself fits.
      {"grams", drugWith("inj_x"), standard(1, "g"), amp(1000, {10}), 0, 25, 0, true, "ok"},
  };
  for (const Case& c : cases) {
    auto m = stdDilution(c.drug, c.def, containersFor(c.product));
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->idx, c.idx) << c.name;
    EXPECT_DOUBLE_EQ(m->count, c.count) << c.name;
    EXPECT_EQ(m->dil, c.dil) << c.name;
    EXPECT_EQ(m->incl, c.incl) << c.name;
    EXPECT_EQ(m->std, c.mark) << c.name;
  }
  // No standard amount, a standard not above 0, or no containers: no standard mixture.
  EXPECT_FALSE(stdDilution(drugWith("x"), InfusionDefault{}, containersFor(amp(1, {4}))));
  EXPECT_FALSE(stdDilution(drugWith("x"), standard(0, "mg"), containersFor(amp(1, {4}))));
  EXPECT_FALSE(stdDilution(drugWith("x"), standard(1, "mg"), {}));
  // A total of 0 mL reads as 1 mL.
  EXPECT_EQ(stdDilution(drugWith("inj_midazolam"), standard(1, "mg", 0), containersFor(amp(1, {5})))->count, 10);
}

TEST(InfusionMix, NumberWriting) {
  EXPECT_EQ(infMgText(4), "4 mg");
  EXPECT_EQ(infMgText(2000), "2 g");
  EXPECT_EQ(infMgText(999.994), "999.99 mg");
  EXPECT_EQ(infMgText(1000), "1 g");
  EXPECT_EQ(infMgText(0.5), "500 mcg");
  EXPECT_EQ(infMgText(1), "1 mg");
  EXPECT_EQ(infAmountText(100, true), "100 U");
  EXPECT_EQ(infConcText(std::nullopt, false, "mg/h"), "—");
  EXPECT_EQ(infConcText(4.0 / 250, false, "mcg/kg/min"), "16 mcg/mL");
  EXPECT_EQ(infConcText(2000.0 / 50, false, "g/h"), "40 mg/mL");
  EXPECT_EQ(infConcText(50.0 / 150, false, "mg/h"), "0.333 mg/mL");
  EXPECT_EQ(infConcText(100.0 / 100, true, "U/kg/h"), "1 U/mL");
  EXPECT_EQ(infTrim(26.25), "26.25");
  EXPECT_EQ(infTrim(1.0 / 3), "0.333");
}

}  // namespace
}  // namespace tivra
