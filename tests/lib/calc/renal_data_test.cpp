// The shipped kidney rule file: it reads whole, every action is known, and every regimen it names exists.
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "lib/calc/renal.h"

using namespace tivra;

namespace {
std::string fileText(const char* name) {
  std::ifstream in(std::string(TIVRA_SOURCE_DIR) + "/data/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(RenalData, ShippedFile) {
  auto file = readRenalFile(fileText("renal.json"));
  ASSERT_TRUE(file.has_value());
  ASSERT_GE(file->entries.size(), 10u);
  RenalIndex index(*file);
  auto known = [](const std::string& a) { return renalStrength(a).has_value() || a == "tdm"; };
  for (auto& e : index.all()) {
    for (auto& b : e.bands) EXPECT_TRUE(known(b.action)) << e.drug;
    for (auto& c : e.criteria) EXPECT_TRUE(known(c.action)) << e.drug;
    if (e.dialysis) EXPECT_TRUE(known(e.dialysis->action)) << e.drug;
    // Every patient value gives an answer, from the band that holds the value (to one decimal,
    // minimum included, maximum excluded unless marked inclusive).
    for (double egfr : {5.0, 14.9, 15.0, 29.96, 30.0, 44.9, 45.0, 49.96, 60.0, 79.9, 80.0, 120.0}) {
      SCOPED_TRACE(e.drug + " eGFR " + std::to_string(egfr));
      RenalPatient p;
      p.ageMonths = 70 * 12;
      p.egfr = egfr;
      auto entry = index.get(e.drug);
      ASSERT_TRUE(entry.has_value());
      auto r = renalFor(*entry, p, {"check"});
      EXPECT_TRUE(r.applies);
      double v = std::round(egfr * 10) / 10;
      const RenalBand* holds = nullptr;
      for (const RenalBand& b : e.bands)
        if ((!b.min || v >= *b.min) && (!b.max || v < *b.max || (b.maxIncl && v == *b.max))) {
          holds = &b;
          break;
        }
      if (!holds || r.need) continue;  // a clearance rule asks for what the clearance needs
      ASSERT_TRUE(r.band.has_value());
      EXPECT_EQ(r.band->min, holds->min);
      EXPECT_EQ(r.band->max, holds->max);
      EXPECT_EQ(r.band->text, holds->text);
    }
  }
  RenalPatient d;
  d.dialysis = true;
  auto vanco = index.get("vancomycin");
  ASSERT_TRUE(vanco.has_value());
  EXPECT_TRUE(vanco->badge.has_value());
  EXPECT_TRUE(renalFor(*vanco, d).badge.has_value());
}
