/*
 * Checks the figures of a sheet line one area at a time: dilution, nasal and timed doses,
 * infusions, energy and equipment, product choice, age limits and the final back-check. Most tests
 * build a line from the fixture sheet with a weight in kg, sometimes an age in months, and compare
 * single fields with numbers worked out by hand. The back-check tests then alter one number of a
 * finished line and expect verifyPrepLine to refuse it, and they call finish directly to see how
 * flags become a colour and a copy block. The last test covers the sheet reader itself.
 */
#include <gtest/gtest.h>

#include "lib/sheet/prep.h"
#include "lib/sheet/prep_steps.h"
#include "prep_fixture.h"

using namespace tivra;
using namespace prep_fixture;

TEST(PrepDetail, AmpouleDilutionAndTheUndilutedLine) {
  PrepLine l = line("epi", kg(18));
  ASSERT_TRUE(l.dilution.has_value());
  EXPECT_EQ(l.dilution->mode, "amp");
  EXPECT_EQ(l.dilution->ampCount, 1);
  EXPECT_EQ(l.dilution->addMl, 9);
  // The same dose in undiluted volume: 0.18 mg at 1 mg/mL. Drawn from the diluted syringe it would
  // be 1.8 mL.
  EXPECT_EQ(l.dilution->stockMl, 0.18);
  EXPECT_EQ(l.dilution->finalConc, 0.1);
  EXPECT_EQ(l.actualDose, 0.18);
  EXPECT_TRUE(stockMlShown(l));
  EXPECT_EQ(l.repeat, "3–5분마다");
  EXPECT_EQ(l.drug, "에피네프린");
  EXPECT_EQ(line("epi-adult", kg(70, 600)).dilution->stockMl, 1);
  PrepLine nal = line("nal", kg(10));  // naloxone never shows its undiluted volume
  EXPECT_FALSE(stockMlShown(nal));
  EXPECT_EQ(nal.dilution->portionMl, 1);
  EXPECT_EQ(nal.dilution->addMl, 9);
  EXPECT_FALSE(stockMlShown(line("mor", kg(18))));
  // Two ampoules' worth of diluted solution: two ampoules, twice the diluent.
  PrepLine big = line("nal", kg(45, 600));  // 0.45 mg → 11.2 mL at 0.04 mg/mL, one ampoule makes 10 mL
  // 11.2 mL is more than the 10 mL one ampoule makes, so the whole recipe doubles: 2 mL of drug
  // plus 18 mL of diluent. Doubling the drug alone would change the concentration.
  EXPECT_EQ(big.dilution->ampCount, 2);
  EXPECT_EQ(big.dilution->addMl, 18);
  EXPECT_EQ(big.dilution->portionMl, 2);
}

TEST(PrepDetail, DoseDilutionIntranasalBolusOverAndSyringe) {
  PrepLine mor = line("mor", kg(18));
  EXPECT_EQ(mor.dilution->mode, "dose");
  // In this mode the drawn dose itself is diluted: 1.8 mg is 0.18 mL of stock, and 1.62 mL brings
  // it to 1.8 mL, or 1 mg/mL. All of it is given, so no ampoules are counted.
  EXPECT_EQ(mor.dilution->addMl, 1.62);
  EXPECT_EQ(mor.dilution->totalMl, 1.8);
  EXPECT_EQ(mor.deliverMl, 1.8);
  EXPECT_EQ(mor.dilution->ampCount, 0);

  PrepOptions five;
  five.productId = "mid5";
  PrepLine in = line("mid-in", kg(18), five);
  // 18 kg × 0.3 is 5.4 mg, or 1.08 mL at 5 mg/mL. That is cut to 1 mL, which makes the dose
  // actually given 5 mg.
  EXPECT_EQ(in.deliverMl, 1);
  EXPECT_EQ(in.deadSpaceMl, 0.1);
  EXPECT_TRUE(in.splitNostrils);
  EXPECT_EQ(in.perNostrilMl, 0.5);
  EXPECT_EQ(in.actualDose, 5);
  five.deadSpaceMl = 0.05;
  // The dead space is drawn up on top of the delivered volume, 1 + 0.05 mL, and does not count as
  // given.
  EXPECT_EQ(line("mid-in", kg(18), five).drawMl, 1.05);
  PrepLine one = line("mid-in", kg(0.6), five);  // 0.18 mg → 0.03 mL: one nostril
  EXPECT_FALSE(one.splitNostrils);
  EXPECT_EQ(one.perNostrilMl, 0.03);
  EXPECT_EQ(line("mid-in", kg(3), five).perNostrilMl, 0.18);  // 0.18 mL: one nostril
  EXPECT_EQ(line("mid-in", kg(10.0 / 3), five).perNostrilMl, 0.1);  // 0.2 mL: split

  PrepLine pht = line("pht", kg(70, 600));
  // The dose is 20 mg/kg, so 70 kg needs 1,400 mg. That exceeds what the row's 20 minutes allow,
  // and the time stretches to 28 minutes.
  EXPECT_EQ(pht.overMin, 28);
  EXPECT_EQ(pht.vials, 14);
  EXPECT_EQ(pht.rateMlh, 60);
  PrepLine small = line("pht", kg(10));
  EXPECT_EQ(small.overMin, 20);  // never below the row's minutes
  EXPECT_EQ(small.vials, 2);
  // 12 mL/h over 20 minutes delivers 4 mL, the volume of the 200 mg dose.
  EXPECT_EQ(small.rateMlh, 12);
  EXPECT_FALSE(line("pht", kg(0.5)).vials.has_value());  // 10 mg: less than a vial

  struct { double kg; OptNum syringe; } syr[] = {{18, 1}, {10, 1}, {35, 1}};
  for (auto& s : syr) EXPECT_EQ(line("epi-im", kg(s.kg)).syringeMl, s.syringe);
  EXPECT_FALSE(line("epi", kg(18)).syringeMl.has_value());  // IV lines get no syringe size
}

TEST(PrepDetail, InfusionFigures) {
  PrepLine ne = line("ne-peds", kg(20));
  ASSERT_TRUE(ne.infusion.has_value());
  // The mixture scales with weight: 0.3 mg/kg × 20 kg is 6 mg, which takes 6 mL of a 1 mg/mL stock
  // and gives 120 mcg/mL in 50 mL.
  EXPECT_EQ(ne.infusion->rawMl, 6);
  EXPECT_EQ(ne.infusion->drugAmount, 6);
  EXPECT_EQ(ne.infusion->finalConc.n, 120);
  EXPECT_EQ(ne.infusion->finalConc.unit, "mcg/mL");
  EXPECT_EQ(ne.infusion->startMlh, 0.5);
  // 1 mL/h carries 120 mcg an hour, or 2 mcg a minute, which for 20 kg is 0.1 mcg/kg/min. The
  // start of 0.5 mL/h is therefore 0.05 mcg/kg/min.
  EXPECT_EQ(ne.infusion->perMlh, 0.1);
  EXPECT_EQ(ne.infusion->rangeMlh, (Pair{0.5, 1}));
  EXPECT_EQ(ne.infusion->maxMlh, 20);
  EXPECT_EQ(ne.infusion->mixes.size(), 1u);

  PrepLine adult = line("ne-adult", kg(70, 600));
  EXPECT_EQ(adult.infusion->finalConc.n, 16);
  // The exact rate is 18.75 mL/h, twice the 9.375 of the stronger mixture below, and it is cut
  // down as well.
  EXPECT_EQ(adult.infusion->startMlh, 18.7);
  EXPECT_EQ(adult.infusion->mixes.size(), 2u);
  PrepOptions alt;
  alt.mixId = "8in250";
  adult = line("ne-adult", kg(70, 600), alt);
  EXPECT_EQ(adult.infusion->mix.id, "8in250");
  EXPECT_EQ(adult.infusion->startMlh, 9.3);  // 9.375 floored
  alt.mixId = "nope";
  // An unknown mixture id falls back to the row's default mixture, so an outdated choice still
  // gives a usable line.
  EXPECT_EQ(line("ne-adult", kg(70, 600), alt).infusion->mix.id, "4in250");

  PrepLine fen = line("fen-drip", kg(20));
  EXPECT_EQ(fen.infusion->drugAmount, 1000);
  EXPECT_EQ(fen.infusion->finalConc.n, 20);
  EXPECT_EQ(fen.infusion->finalConc.unit, "mcg/mL");

  PrepOptions forty;
  forty.productId = "dopa40";
  PrepLine dopa = line("dopa", kg(20), forty);
  EXPECT_EQ(dopa.infusion->finalConc.n, 6);
  // This mixture keeps mg/mL where the two above use mcg/mL, so a concentration has to be read
  // together with its unit.
  EXPECT_EQ(dopa.infusion->finalConc.unit, "mg/mL");
  EXPECT_EQ(line("ins-drip", kg(50)).infusion->finalConc.unit, "단위/mL");
}

TEST(PrepDetail, EnergyEquipmentAndDosingWeight) {
  PrepLine d = line("defib", kg(20));
  // The shocks are 2, 4 and 4 J/kg. The synchronised row below uses 0.5, 2 and 2 J/kg.
  EXPECT_EQ(d.energy->shocks, (std::array<double, 3>{40, 80, 80}));
  EXPECT_FALSE(d.energy->sync);
  PrepLine c = line("cardiov", kg(20));
  EXPECT_EQ(c.energy->shocks, (std::array<double, 3>{10, 40, 40}));
  EXPECT_TRUE(c.energy->sync);
  PrepOptions steps;
  steps.defibSteps = {10, 20, 30, 50, 70, 200};
  // 15 kg asks for 30, 60 and 60 J. The device has no 60, so the second shock takes the step below
  // it and the third the step above.
  EXPECT_EQ(line("defib", kg(15), steps).energy->shocks, (std::array<double, 3>{30, 50, 70}));

  struct { const char* row; PrepPatient p; const char* text; } bands[] = {
      {"blade", kg(9.9), "Miller 1"}, {"blade", kg(10), "Mac 2"},  // the upper bound belongs to the next band
      {"blade", kg(30), "이 체중 · 나이는 원문 구간 밖 – 기기 표를 확인하세요"},
      {"igel", kg(10, 11), "1.5"}, {"igel", kg(10, 12), "2"}, {"nasal", kg(10, 12), "구강 깊이 + 2~3 cm"},
      {"ett-c", kg(40, 144), "3.5 + 나이/4"},
  };
  for (auto& b : bands) EXPECT_EQ(line(b.row, b.p).text, b.text) << b.row;

  PrepPatient obese = kg(120, 600);
  obese.heightCm = 170;
  obese.sex = "M";
  PrepLine k = line("ket", obese);
  EXPECT_EQ(k.dosingWeight->basis, "AdjBW");
  // 120 kg at 1.70 m is a BMI of 41.5, high enough to dose by adjusted weight. The entered weight
  // stays on the line unchanged.
  EXPECT_EQ(k.dosingWeight->bmi, 41.5);
  EXPECT_EQ(k.dosingWeight->ibw, 65.9);
  EXPECT_EQ(k.weightKg, 120);
  // Without height and sex no ideal weight can be worked out, so the actual weight is used.
  EXPECT_EQ(line("ket", kg(120, 600)).dosingWeight->basis, "TBW");
}

TEST(PrepDetail, DilutionSuggestion) {
  PrepLine amp = line("fen-push", kg(3));
  ASSERT_TRUE(amp.dilutionSuggestion.has_value());
  EXPECT_EQ(amp.dilutionSuggestion->addMl, 18);  // one 2 mL ampoule + 18 mL
  EXPECT_EQ(amp.dilutionSuggestion->finalConc, 5);
  // 3 mcg at 5 mcg/mL is 0.6 mL, where the undiluted 50 mcg/mL drug would be 0.06 mL.
  EXPECT_EQ(amp.dilutionSuggestion->drawMl, 0.6);
  EXPECT_FALSE(amp.dilutionSuggestion->vialMl.has_value());
  PrepLine vial = line("fen-vial", kg(3));
  EXPECT_EQ(vial.dilutionSuggestion->addMl, 9);  // 1 mL of a vial of unknown size + 9 mL
  EXPECT_EQ(vial.dilutionSuggestion->vialMl, 1);
  EXPECT_FALSE(line("fen-push", kg(10)).dilutionSuggestion.has_value());
}

TEST(PrepDetail, ProductsAndCaps) {
  const Row& mid = *sheet().row("mid-in");
  auto r = resolveProduct(mid, products());
  EXPECT_EQ(r.product, nullptr);
  EXPECT_EQ(r.choices.size(), 2u);
  PrepOptions hosp;
  hosp.hospitalProducts = {"mid5", "epi1"};
  // The hospital list settles the choice when exactly one of its entries belongs to the row; epi1
  // is not a product of this row and does not count.
  EXPECT_EQ(resolveProduct(mid, products(), hosp).product->id, "mid5");
  hosp.hospitalProducts = {"mid5", "mid1"};
  EXPECT_EQ(resolveProduct(mid, products(), hosp).product, nullptr);  // two registered: no choice
  hosp.productId = "mid1";
  // A product picked by the user decides even where the hospital list alone leaves two candidates.
  EXPECT_EQ(resolveProduct(mid, products(), hosp).product->id, "mid1");
  hosp.productId = "epi1";  // not a choice of this row
  EXPECT_EQ(resolveProduct(mid, products(), hosp).product, nullptr);
  Row unknown = mid;
  unknown.products = {"gone", "mid5"};
  r = resolveProduct(unknown, products());
  EXPECT_EQ(r.choices.size(), 1u);  // an id that does not resolve is dropped
  EXPECT_EQ(r.product->id, "mid5");

  const Row& im = *sheet().row("epi-im");
  // The adult limit starts at 144 months, even when the adult mark is false. The mark decides when
  // the age is unknown.
  struct { OptNum age; bool adult; OptNum cap; } caps[] = {
      {std::nullopt, true, 0.5}, {std::nullopt, false, 0.3}, {143, false, 0.3}, {144, false, 0.5}, {200, true, 0.5},
  };
  for (auto& c : caps) EXPECT_EQ(maxFor(im, c.age, c.adult), c.cap);
  EXPECT_EQ(maxFor(*sheet().row("epi"), std::nullopt, false), 1);
  EXPECT_EQ(maxFor(*sheet().row("ket"), std::nullopt, false), std::nullopt);
  // This rule has limits of its own, 180 months or more than 40 kg, and not the 144 months used
  // for the dose limit.
  EXPECT_TRUE(isAdultBy(180, std::nullopt));
  EXPECT_FALSE(isAdultBy(179, 40));
  EXPECT_TRUE(isAdultBy(std::nullopt, 40.1));
  PrepPatient marked = kg(35);
  marked.adult = true;  // the sheet patient's own adult mark wins
  // 35 kg gives 0.35 mg. The child limit would have cut it to 0.3.
  EXPECT_EQ(line("epi-im", marked).dose, 0.35);
}

TEST(PrepDetail, BackCalculation) {
  PrepLine l = line("atr", kg(10));
  ASSERT_TRUE(verifyPrepLine(l));
  // The correct volume is 0.4 mL, 0.2 mg at 0.5 mg/mL. The margin is narrow above and wider below,
  // because volumes are cut down and a small shortfall is expected.
  struct { double drawMl; bool ok; } cases[] = {
      {0.4, true}, {0.4003, true}, {0.401, false},  // more than the dose by over 0.1 %
      {0.361, true}, {0.359, false},                 // less than 90 %
      {0.05, true}, {0, true},                       // below 0.1 mL goes to the suggestion
  };
  for (auto& c : cases) {
    PrepLine t = l;
    t.drawMl = t.deliverMl = c.drawMl;
    EXPECT_EQ(verifyPrepLine(t), c.ok) << c.drawMl;
  }
  PrepLine e = line("epi", kg(18));  // an ampoule dilution checks the diluted volume at 0.1 mg/mL
  // 0.18 mL is the right volume for the undiluted drug, but at 0.1 mg/mL it holds a tenth of the
  // dose. This is the mix-up the check has to catch.
  e.drawMl = 0.18;
  EXPECT_FALSE(verifyPrepLine(e));
  PrepLine mcg = line("fen-push", kg(10));  // mcg dose, mcg/mL product
  mcg.deliverMl = 2;
  // 2 mL at 50 mcg/mL would be 100 mcg against a dose of 10.
  EXPECT_FALSE(verifyPrepLine(mcg));
  PrepLine drip = line("ne-peds", kg(20));
  ASSERT_TRUE(verifyPrepLine(drip));
  drip.drawMl = 600;
  EXPECT_FALSE(verifyPrepLine(drip));  // the line's draw is not the mixture's stock

  // Fluids and energies are recomputed from the rule and the weight.
  PrepLine ns = line("ns", kg(20));
  ASSERT_TRUE(verifyPrepLine(ns));
  // 20 kg × 20 mL/kg is 400 mL, so 40 is a tenfold slip.
  ns.fluidMl = 40;
  EXPECT_FALSE(verifyPrepLine(ns));
  PrepLine shock = line("defib", kg(20));
  ASSERT_TRUE(verifyPrepLine(shock));
  // One shock is doubled at a time, so a check that looked at the first alone would fail here.
  for (size_t k = 0; k < 3; ++k) {
    PrepLine t = shock;
    t.energy->shocks[k] *= 2;
    EXPECT_FALSE(verifyPrepLine(t)) << "shock " << k + 1;
  }
  PrepOptions steps;
  steps.defibSteps = {10, 20, 30, 50, 70, 200};
  EXPECT_TRUE(verifyPrepLine(line("defib", kg(15), steps))) << "a device's own steps";

  // A failed back-check is red and blocks copying.
  PrepLine flagged = l;
  flagged.flags = {"backcalcMismatch"};
  // finish is called by hand because the flags were set after the line was built; it derives the
  // colour and the copy block from them.
  prep_detail::finish(flagged);
  EXPECT_EQ(flagged.severity, "red");
  EXPECT_TRUE(flagged.copyBlocked);
  PrepLine noSuggestion = l;
  noSuggestion.flags = {"needsDilution"};
  prep_detail::finish(noSuggestion);
  EXPECT_EQ(noSuggestion.severity, "orange");
  EXPECT_TRUE(noSuggestion.copyBlocked);  // undiluted and nothing suggested: not copied
}

TEST(PrepDetail, SheetReader) {
  EXPECT_EQ(sheet().rows().size(), 34u);  // the row without an id and the number are skipped
  EXPECT_FALSE(sheet().row("pend")->shown());
  EXPECT_TRUE(sheet().row("epi")->shown());
  EXPECT_EQ(sheet().products.size(), 15u);
  ASSERT_TRUE(sheet().growth.has_value());
  EXPECT_EQ(sheet().growth->M[0].p97, 4.3);
  EXPECT_FALSE(readV2("[]").has_value());
  // Packs of the wrong type still give a sheet, just an empty one, while a document that is not an
  // object gives none at all.
  auto empty = readV2("{\"packs\": 3}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->rows().empty());
  EXPECT_FALSE(empty->growth.has_value());
}
