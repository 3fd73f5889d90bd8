/*
 * Checks how a weight row becomes a dose: a per-kg dose times the weight, or a fixed band dose,
 * then floor and cap, then division by the concentration and rounding down. computeWeightDose
 * gives the bare numbers, and calc turns the same kind of row into labelled steps with the value
 * to show, or names the missing input. concForUnit supplies the concentration that fits a unit,
 * and the InfusionInput form of calc starts from a dose rate instead of a row. Labels and texts
 * are compared exactly, so wording and step order are part of the result.
 */
#include "lib/calc/weight_row.h"

#include <gtest/gtest.h>

using namespace tivra;

namespace {

// Floor, cap, bands and infusion keep their defaults, so a test sets just the rule it is about.
WeightDose row(NumRange perKg, const char* unit, OptNum conc = std::nullopt) {
  WeightDose w;
  w.label = "row";
  w.per_kg = perKg;
  w.unit = unit;
  w.conc_mg_per_ml = conc;
  return w;
}

std::vector<std::string> labels(const CalcResult& c) {
  std::vector<std::string> out;
  for (auto& s : c.steps) out.push_back(s.label);
  return out;
}

}  // namespace

TEST(WeightRow, AmountsAndMillilitres) {
  struct Case {
    const char* name;
    WeightDose weightRow;
    double kg;
    Pair amount;
    std::optional<Pair> ml;
  };
  WeightDose bicarb = row(NumRange::of(1, 2), "mEq", 1);
  WeightDose capped = row(NumRange::of(0.01), "mg", 1);
  capped.max = 1;
  WeightDose floor = row(NumRange::of(0.02), "mg");
  floor.min = 0.1;
  // The amount keeps its thousandths while the volume is cut to the syringe grid: 17.5 kg gives
  // 0.175 mg but 0.17 mL. mcg and g go through mg, so 17.5 mcg is 0.0175 mg, and over 0.05 mg/mL
  // that is 0.35 mL. Rows already in mL or mL/h are themselves cut, 2.55 to 2.5 and 21.25 to 21.2.
  Case cases[] = {
      {"0.01 mg/kg at 17.5 kg", row(NumRange::of(0.01), "mg", 1), 17.5, {0.175, 0.175}, Pair{0.17, 0.17}},
      {"bicarbonate in mEq", bicarb, 70, {70, 140}, Pair{70, 140}},
      {"adenosine-like 2 mg at 3 mg/mL", row(NumRange::of(0.1), "mg", 3), 20, {2, 2}, Pair{0.66, 0.66}},
      {"capped", capped, 120, {1, 1}, Pair{1, 1}},
      {"floor", floor, 3, {0.1, 0.1}, std::nullopt},
      {"mcg through mg", row(NumRange::of(1), "mcg", 0.05), 17.5, {17.5, 17.5}, Pair{0.35, 0.35}},
      {"µg spelling", row(NumRange::of(1), "µg", 0.05), 17.5, {17.5, 17.5}, Pair{0.35, 0.35}},
      {"g through mg", row(NumRange::of(0.25), "g", 100), 10, {2.5, 2.5}, Pair{25, 25}},
      {"mL floored", row(NumRange::of(0.15), "mL"), 17, {2.5, 2.5}, std::nullopt},
      {"mL/h on the pump grid", row(NumRange::of(1.25), "mL/h", 1), 17, {21.2, 21.2}, std::nullopt},
      {"rate rows never get millilitres", row(NumRange::of(1), "mg/h", 1), 10, {10, 10}, std::nullopt},
      {"IU has no concentration rule", row(NumRange::of(100), "IU", 1000), 10, {1000, 1000}, std::nullopt},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = computeWeightDose(c.weightRow, c.kg);
    EXPECT_EQ(r.amount, c.amount);
    EXPECT_EQ(r.ml, c.ml);
    EXPECT_FALSE(r.outOfBand.has_value());
  }
}

TEST(WeightRow, BandsAtTheirBounds) {
  // The per-kg dose is 0, so the amounts below can come from the bands alone.
  WeightDose b = row(NumRange::of(0), "mg", 10);
  b.bands = {WeightBand{NumRange::of(5), std::nullopt, 10}, WeightBand{NumRange::of(10), 10, 20}};
  EXPECT_EQ(computeWeightDose(b, 10).amount, (Pair{5, 5}));  // the upper bound is inclusive
  EXPECT_EQ(computeWeightDose(b, 10.1).amount, (Pair{10, 10}));
  auto out = computeWeightDose(b, 20.1);
  EXPECT_EQ(out.outOfBand, true);
  EXPECT_EQ(out.amount, (Pair{0, 0}));
  EXPECT_FALSE(out.ml.has_value());
  // Failure with an empty missing list means the weight is known but fits no band; a lacking
  // weight puts 체중 in the list instead.
  auto c = calc(b, 20.1);
  EXPECT_FALSE(c.ok);
  EXPECT_TRUE(c.missing.empty());
  EXPECT_FALSE(c.value.has_value());
  c = calc(b, 10);
  EXPECT_EQ(labels(c), (std::vector<std::string>{"체중", "체중 구간 고정 용량", "÷ 10 mg/mL (내림)"}));
  EXPECT_EQ(c.value, (Pair{0.5, 0.5}));
  EXPECT_EQ(c.unit, "mL");
}

TEST(WeightRow, CalculationSteps) {
  WeightDose floor = row(NumRange::of(0.02), "mg");
  floor.min = 0.1;
  auto c = calc(floor, 3);
  EXPECT_EQ(labels(c), (std::vector<std::string>{"체중", "× 0.02 mg/kg", "하한 적용 (최소 0.1 mg)"}));
  // This step keeps the unclamped 0.02 * 3 = 0.06, and the floor raises it in a step of its own.
  EXPECT_EQ(c.steps[1].value, (Pair{0.06, 0.06}));
  EXPECT_EQ(c.value, (Pair{0.1, 0.1}));
  EXPECT_EQ(c.unit, "mg");

  WeightDose capped = row(NumRange::of(0.01), "mg", 1);
  capped.max = 1;
  c = calc(capped, 120);
  EXPECT_EQ(labels(c), (std::vector<std::string>{"체중", "× 0.01 mg/kg", "상한 적용 (최대 1 mg)", "÷ 1 mg/mL (내림)"}));
  EXPECT_TRUE(c.capped);
  EXPECT_EQ(c.ml, (Pair{1, 1}));

  c = calc(row(NumRange::of(0.15), "mL"), 17);
  EXPECT_EQ(labels(c), (std::vector<std::string>{"체중", "× 0.15 mL/kg", "내림"}));
  EXPECT_EQ(c.steps[2].kind, "round");

  c = calc(row(NumRange::of(1, 2), "mEq", 1), 70);
  EXPECT_EQ(c.steps[1].label, "× 1~2 mEq/kg");
  EXPECT_EQ(c.steps[2].label, "÷ 1 mEq/mL (내림)");
  EXPECT_EQ(calc(row(NumRange::of(1), "mg PE", 50), 10).steps[2].label, "÷ 50 mg PE/mL (내림)");
  EXPECT_EQ(calc(row(NumRange::of(1), "U", 100), 10).steps[2].label, "÷ 100 단위/mL (내림)");

  // 0.1 mcg/min per kg at 70 kg is 7 mcg/min, or 0.42 mg/h; the bag holds 4 / 250 = 0.016 mg/mL,
  // which makes 26.25 mL/h.
  WeightDose ne = row(NumRange::of(0.1), "mcg/min");
  ne.infusion = CardInfusion{"NS", 250, 4};
  c = calc(ne, 70);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.value, (Pair{26.2, 26.2}));  // 26.25 floored
  EXPECT_EQ(c.unit, "mL/h");
  EXPECT_EQ(c.steps.back().text, "4 mg / 250 mL");
  EXPECT_FALSE(c.steps.back().kind.has_value());

  c = calc(row(NumRange::of(1), "mg"), std::nullopt);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.missing, (std::vector<std::string>{"체중"}));
  EXPECT_EQ(c.unit, "mg");
  EXPECT_EQ(calc(row(NumRange::of(1), "mg"), 0).missing, (std::vector<std::string>{"체중"}));
}

TEST(WeightRow, ConcentrationForUnit) {
  Product p;
  p.mg_per_ml = 84;
  p.units_per_ml = 100;
  // 84 mg of sodium bicarbonate is 1 mEq. That does not carry over to other drugs, so another id
  // gets no concentration.
  EXPECT_EQ(concForUnit("mEq", &p, "inj_sodium_bicarbonate"), 1);
  EXPECT_EQ(concForUnit("mEq", &p, "inj_other"), std::nullopt);
  EXPECT_EQ(concForUnit("U", &p, "x"), 100);
  EXPECT_EQ(concForUnit("mcg", &p, "x"), 84);
  EXPECT_EQ(concForUnit("IU", &p, "x"), std::nullopt);
  EXPECT_EQ(concForUnit("mg", nullptr, "x"), std::nullopt);
  Product fos;
  fos.mg_per_ml = 50;
  // With no salt strength set, 50 comes out divided by 1.5; once one is set, the result is 50.
  EXPECT_EQ(concForUnit("mg PE", &fos, "inj_fosphenytoin"), 33.33);
  fos.salt_mg_per_ml = 75;
  EXPECT_EQ(concForUnit("mg PE", &fos, "inj_fosphenytoin"), 50);
  EXPECT_EQ(concForUnit("mg PE", &fos, "inj_phenytoin"), std::nullopt);
}

TEST(InfusionCore, RateAndMissingInputs) {
  // 5 mcg/kg/min at 70 kg is 21 mg/h, and over 200 / 50 = 4 mg/mL it is 5.25, cut to 5.2.
  auto c = calc(InfusionInput{Pair{5, 5}, "mcg/kg/min", 70, std::nullopt, 200, 50});
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.value, (Pair{5.2, 5.2}));
  ASSERT_EQ(c.steps.size(), 2u);
  EXPECT_EQ(c.steps[0].text, "200 ÷ 50 mL");
  EXPECT_EQ(c.steps[0].value, (Pair{4, 4}));
  EXPECT_EQ(c.steps[0].unit, "mg/mL");
  EXPECT_EQ(c.steps[1].text, "5 mcg/kg/min × 70 kg");
  // A concentration given directly needs no step of its own, so one step is left.
  c = calc(InfusionInput{Pair{2, 8}, "U/h", std::nullopt, 1, std::nullopt, std::nullopt});
  EXPECT_EQ(c.value, (Pair{2, 8}));
  EXPECT_EQ(c.steps.size(), 1u);
  EXPECT_EQ(c.steps[0].text, "2~8 U/h");
  c = calc(InfusionInput{Pair{0.5, 0.5}, "U/kg/h", 10, std::nullopt, 50, 50});
  EXPECT_EQ(c.steps[0].unit, "U/mL");
  EXPECT_EQ(calc(InfusionInput{Pair{12.345, 12.345}, "mcg/min", std::nullopt, 1}).steps[0].text, "12.3 mcg/min");

  // Missing inputs come in the order weight, dose, concentration. Weight is asked for only with a
  // per-kg unit, zero counts as missing, and an amount without its volume gives no concentration.
  struct { InfusionInput in; std::vector<std::string> missing; } cases[] = {
      {{std::nullopt, "mcg/min", std::nullopt, std::nullopt}, {"용량", "농도"}},
      {{std::nullopt, "mcg/kg/min", std::nullopt, std::nullopt}, {"체중", "용량", "농도"}},
      {{Pair{1, 1}, "mcg/kg/min", 0, 1}, {"체중"}},
      {{Pair{1, 1}, "mcg/min", std::nullopt, 0}, {"농도"}},
      {{Pair{1, 1}, "mcg/min", std::nullopt, std::nullopt, 200, std::nullopt}, {"농도"}},
  };
  for (auto& m : cases) {
    auto r = calc(m.in);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.missing, m.missing);
    EXPECT_EQ(r.unit, "mL/h");
    EXPECT_TRUE(r.steps.empty());
  }
  auto unknown = calc(InfusionInput{Pair{1, 1}, "mmol/h", std::nullopt, 1});
  EXPECT_FALSE(unknown.ok);  // an unknown rate unit gives no rate, not 0 mL/h
  EXPECT_FALSE(unknown.value.has_value());
}
