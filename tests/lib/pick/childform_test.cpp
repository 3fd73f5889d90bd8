// A child's liquid: wanting one, the same brand's liquid, milligram-only amounts and alternatives.
#include "lib/pick/childform.h"

#include <gtest/gtest.h>

#include "../calc/fixture.h"

using namespace tivra;
using namespace tivra::test;

// Age in months or weight alone is enough to see a child; with neither, no liquid is wanted. 150
// months is too old, a drug with tablets alone has no liquid to offer, and the injectable is
// refused although its product has mg_per_ml.
TEST(ChildForm, WantsLiquid) {
  Drug acet = drugJson(R"({"id": "acetaminophen", "route": "PO", "products": [{"name": "타이레놀정500밀리그람", "unit_mg": 500},
      {"name": "어린이타이레놀현탁액", "mg_per_ml": 32}]})");
  Drug tabs = drugJson(R"({"id": "x", "route": "PO", "products": [{"name": "정", "unit_mg": 5}]})");
  Drug inj = drugJson(R"({"id": "inj_x", "route": "PO/IV", "products": [{"name": "주", "mg_per_ml": 5}]})");
  struct { const Drug* d; RxPatient p; bool wants; } cases[] = {
      {&acet, rxP(60, std::nullopt), true}, {&acet, rxP(std::nullopt, 20), true}, {&acet, rxP(std::nullopt, std::nullopt), false},
      {&acet, rxP(150, std::nullopt), false}, {&tabs, rxP(60, 18), false}, {&inj, rxP(60, 18), false},
  };
  for (auto& c : cases) EXPECT_EQ(childWantsLiquid(*c.d, c.p), c.wants) << c.d->id;
  EXPECT_TRUE(isMlLiquid(productJson(R"({"name": "인슐린", "units_per_ml": 100})")));
  EXPECT_FALSE(isMlLiquid(productJson(R"({"name": "?", "mg_per_ml": 0})")));
}

// The core is what remains once age words, form words, strengths and bracketed text are gone, so a
// tablet and a children's suspension of one brand share it. A name that is nothing but a form word
// leaves an empty core.
TEST(ChildForm, BrandCoreAndSameBrandLiquid) {
  struct { const char* name; const char* core; } cases[] = {
      {"타이레놀정500밀리그람", "타이레놀"}, {"타이레놀8시간이알서방정", "타이레놀"}, {"어린이타이레놀현탁액", "타이레놀"},
      {"부루펜시럽(이부프로펜)", "부루펜"}, {"코푸건조시럽", "코푸"}, {"액", ""},
  };
  // The name is pasted into the JSON text unescaped, so a case must not contain quotes or
  // backslashes.
  for (auto& c : cases) EXPECT_EQ(brandCore(productJson(std::string(R"({"name": ")") + c.name + "\"}")), c.core) << c.name;
  Drug d = drugJson(R"({"id": "acetaminophen", "products": [
      {"name": "타이레놀정500밀리그람", "maker": "한국얀센", "unit_mg": 500},
      {"name": "어린이타이레놀현탁액", "maker": "한국얀센", "mg_per_ml": 32},
      {"name": "어린이타이레놀시럽", "maker": "한국얀센", "mg_per_ml": 32, "insured": true},
      {"name": "타이레놀현탁액", "maker": "다른회사", "mg_per_ml": 32, "insured": true}]})");
  ProductList pool = allProducts(d);
  // Two liquids share core and maker, and the insured one wins although it is listed later. The
  // last product is insured too but has another maker.
  const Product* same = sameBrandLiquid(pool, d.products[0]);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->name, "어린이타이레놀시럽");
  // A copy, so the pool keeps its makers. A missing maker gives no match here, whereas sameFamily
  // lets an unknown maker pass.
  Product noMaker = d.products[0];
  noMaker.maker = "";
  EXPECT_EQ(sameBrandLiquid(pool, noMaker), nullptr);
  // The maker equals that of the pool's liquids, so the name has to rule this product out.
  Product shortCore = productJson(R"({"name": "가정5", "maker": "한국얀센"})");
  EXPECT_EQ(sameBrandLiquid(pool, shortCore), nullptr);
}

TEST(ChildForm, NoLiquidAndAlternatives) {
  Drug amox = drugJson(R"({"id": "amoxicillin", "route": "PO", "products": [{"name": "아목시실린캡슐250밀리그램", "unit_mg": 250, "insured": true}]})");
  std::vector<Drug> drugs = {amox, drugJson(R"({"id": "amoxicillin_clavulanate", "route": "PO", "products": [
      {"name": "아모크라정375", "unit_mg": 250, "insured": true},
      {"name": "오구멘틴시럽", "mg_per_ml": 80, "insured": true},
      {"name": "오구멘틴듀오시럽", "mg_per_ml": 80},
      {"name": "아모크라네오건조시럽", "mg_per_ml": 120},
      {"name": "아목타심네오건조시럽", "mg_per_ml": 120, "insured": true}]})")};
  RxPatient kid = rxP(36, 14), adult = rxP(240, 70);
  // The child's age and the lack of a liquid must both hold: the adult fails the first, and
  // passing a chosen syrup as third argument ends the second.
  EXPECT_TRUE(childNoLiquid(amox, kid));
  EXPECT_FALSE(childNoLiquid(amox, adult));
  Product syrup = productJson(R"({"name": "시럽", "mg_per_ml": 50})");
  EXPECT_FALSE(childNoLiquid(amox, kid, &syrup));
  EXPECT_FALSE(childNoLiquid(drugs[1], kid));  // not in the table

  // One row per ratio, 14:1 first. The 7:1 row also takes a preferred name over an insured syrup
  // of the same 80 mg/mL.
  auto rows = liquidAltRows(amox, kid, drugs);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].ratio, "14:1");
  EXPECT_EQ(rows[0].product->name, "아모크라네오건조시럽");  // the first preferred name wins over insurance
  EXPECT_EQ(rows[0].drug->id, "amoxicillin_clavulanate");
  EXPECT_EQ(rows[1].ratio, "7:1");
  EXPECT_EQ(rows[1].product->name, "오구멘틴듀오시럽");
  EXPECT_TRUE(liquidAltRows(amox, adult, drugs).empty());
  EXPECT_TRUE(liquidAltRows(amox, kid, {amox}).empty());  // the alternative drug is not in the data

  // The first argument wins when it is a mass; otherwise the second is returned unchanged if it is
  // in mg, g or mcg. Unit counts and volumes give nothing.
  EXPECT_EQ(mgOnlyAmount(std::string("250 mg"), std::string("1캡슐")), "250 mg");
  EXPECT_EQ(mgOnlyAmount(std::nullopt, std::string("1,000~1,500 mg")), "1,000~1,500 mg");
  EXPECT_EQ(mgOnlyAmount(std::nullopt, std::string("0.5 g")), "0.5 g");
  EXPECT_EQ(mgOnlyAmount(std::nullopt, std::string("50 mcg")), "50 mcg");
  EXPECT_EQ(mgOnlyAmount(std::nullopt, std::string("1캡슐")), std::nullopt);
  EXPECT_EQ(mgOnlyAmount(std::nullopt, std::string("5 mL")), std::nullopt);
}
