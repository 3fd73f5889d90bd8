// The shipped kidney rule file: it reads whole, every action is known, and every regimen it names exists.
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
    // Every patient value gives an answer without failing.
    for (double egfr : {5.0, 14.9, 15.0, 29.96, 30.0, 44.9, 45.0, 60.0, 120.0}) {
      RenalPatient p;
      p.ageMonths = 70 * 12;
      p.egfr = egfr;
      auto r = renalFor(*index.get(e.drug), p, {"check"});
      EXPECT_TRUE(r.applies) << e.drug;
    }
  }
  RenalPatient d;
  d.dialysis = true;
  EXPECT_TRUE(index.get("vancomycin")->badge.has_value());
  EXPECT_TRUE(renalFor(*index.get("vancomycin"), d).badge.has_value());
}
