// The shipped sheet set: its invariants, and every shown row built for a spread of patients.
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "lib/sheet/prep.h"
#include "lib/sheet/sheet_data.h"

using namespace tivra;

namespace {

// Loads the shipped sheet data once and tests it in two passes. The first checks the data itself:
// growth tables, unique row ids, sources, product references and the set of rule kinds. The second
// builds every shown row for a grid of weights, ages and product choices, and requires each line
// to pass the back-check. The file is found through the source directory, and it must parse before
// either test can run.
const V2Data& shipped() {
  static const V2Data d = [] {
    std::ifstream in(std::string(TIVRA_SOURCE_DIR) + "/data/v2.json");
    std::stringstream s;
    s << in.rdbuf();
    return *readV2(s.str());
  }();
  return d;
}

}  // namespace

TEST(V2Data, Invariants) {
  const V2Data& d = shipped();
  ASSERT_FALSE(d.rows().empty());
  ASSERT_TRUE(d.growth.has_value());
  EXPECT_EQ(d.growth->M.size(), 228u);
  EXPECT_EQ(d.growth->F.size(), 228u);
  for (size_t m = 0; m < 228; ++m) {
    const GrowthRow& g = d.growth->M[m];
    // The position in the table has to equal the month, from 0 to 227.
    EXPECT_EQ(g.month, m);
    EXPECT_LT(g.p3, g.p50);
    EXPECT_LT(g.p50, g.p97);
  }
  auto products = d.productMap();
  std::set<std::string> ids, kinds;
  for (const Row* r : d.rows()) {
    EXPECT_TRUE(ids.insert(r->id).second) << "duplicate " << r->id;
    EXPECT_FALSE(r->sourceUrl.empty()) << r->id;
    EXPECT_FALSE(r->sNo.empty()) << r->id;
    // A row that has not been reviewed may be in the data only if it is hidden.
    if (r->status != "reviewed") EXPECT_TRUE(r->hidden) << r->id;
    for (auto& p : r->products) EXPECT_TRUE(products.count(p)) << r->id << " " << p;
    kinds.insert(r->rule.kind);
  }
  // Equality works both ways: a new rule kind fails here, and so does one that no row uses any
  // more.
  EXPECT_EQ(kinds, (std::set<std::string>{"push", "bolusOver", "im", "in", "infusion", "fluid", "energy", "equip",
                                          "info", "vital"}));
}

TEST(V2Data, EveryShownRowForEveryPatient) {
  const V2Data& d = shipped();
  auto products = d.productMap();
  size_t built = 0;
  for (const Row* r : d.rows()) {
    if (!r->shown()) continue;
    // The first entry stays empty, so each row is also built with no product chosen.
    std::vector<PrepOptions> choices(1);
    for (auto& id : r->products) {
      PrepOptions o;
      o.productId = id;
      choices.push_back(o);
    }
    for (double kg : {0.8, 3.0, 3.5, 10.0, 17.5, 18.0, 33.3, 40.0, 70.0, 120.0, 149.9}) {
      for (double months : {-1.0, 0.0, 2.0, 30.0, 96.0, 200.0, 600.0}) {
        PrepPatient p;
        p.weightKg = kg;
        // The negative entry means an unknown age, which leaves the field unset instead of making
        // it 0 months.
        if (months >= 0) p.ageMonths = months;
        p.heightCm = 170;
        p.sex = "F";
        for (auto& o : choices) {
          PrepLine l = buildPrepLine(*r, p, products, o);
          ++built;
          ASSERT_TRUE(verifyPrepLine(l)) << r->id << " " << kg;
          EXPECT_FALSE(l.hasFlag("backcalcMismatch")) << r->id;
          if (l.hidden) EXPECT_TRUE(l.copyBlocked) << r->id;
          if (l.hero) EXPECT_TRUE(std::isfinite(l.hero->n)) << r->id;
          if (l.rateMlh) EXPECT_GE(*l.rateMlh, 0) << r->id;
          EXPECT_NE(l.hidden.value_or(""), HIDDEN_RATE) << r->id;
          // A row pairing a dose with a product of an incompatible unit is an error in the data,
          // so the shipped set must never hide a line for this reason.
          EXPECT_NE(l.hidden.value_or(""), HIDDEN_PRODUCT_UNIT) << r->id;
        }
      }
    }
  }
  // Guards against an empty pass: each shown row yields at least 77 lines, from 11 weights and 7
  // ages.
  EXPECT_GT(built, 1000u);
}
