// Every weight row of the shipped cards through the calculation core, at weights across the range.
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "lib/calc/weight_row.h"
#include "lib/data/json.h"

using namespace tivra;

TEST(WeightRowData, ShippedCards) {
  std::ifstream in(std::string(TIVRA_SOURCE_DIR) + "/data/cards.json");
  std::stringstream s;
  s << in.rdbuf();
  rapidjson::Document doc;
  ASSERT_TRUE(json::parse(s.str(), doc));
  auto cards = readList(json::get(doc, "cards"), readCard);
  size_t rows = 0, withMl = 0, withRate = 0, floors = 0;
  for (auto& c : cards)
    for (auto& w : c.weight_doses) {
      ++rows;
      for (double kg = 3; kg <= 150; kg += 0.5) {
        CalcResult r = calc(w, kg);
        if (!r.ok) {
          EXPECT_TRUE(r.missing.empty()) << w.label;  // only an out-of-band row fails with a weight
          continue;
        }
        ASSERT_TRUE(r.value.has_value()) << w.label;
        EXPECT_TRUE(std::isfinite(r.value->first) && std::isfinite(r.value->second)) << w.label;
        EXPECT_LE(r.value->first, r.value->second) << w.label;
        // The result may have been turned into mL or mL/h, and a milligram cap says nothing about
        // those, so the cap is compared only while the unit is still the row's own.
        if (w.max && r.unit == w.unit) EXPECT_LE(r.value->second, *w.max) << w.label;
        withMl += r.ml.has_value();
        withRate += r.unit == "mL/h";
        // rfind from position 0 matches only at the start of the label.
        for (auto& st : r.steps) floors += st.label.rfind("하한", 0) == 0;
      }
    }
  // Nothing above fails when the lists are empty or a branch is not reached; these counts make
  // sure rows, volumes, pump rates and applied floors really occurred.
  EXPECT_GE(rows, 10u);
  EXPECT_GT(withMl, 0u);
  EXPECT_GT(withRate, 0u);
  EXPECT_GT(floors, 0u);
}
