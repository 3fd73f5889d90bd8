// Per-product millilitre rows: groups, kinds, containers, whole premixes and powders, and their texts.
#include "lib/prodml/prodml.h"

#include <gtest/gtest.h>

#include "../calc/fixture.h"

using namespace tivra;
using namespace tivra::test;

namespace {
// Checks how a dose in milligrams becomes one row per product group, as a volume, whole bags or a
// number of powder vials. ptrs turns a product list into the pointers productMlRows takes; they
// point into that list, so it has to outlive them and must not grow meanwhile. The text helpers
// are then tried on parts of the rows, and the container and no-split rules are also called
// directly.
std::vector<const Product*> ptrs(const std::vector<Product>& v) {
  std::vector<const Product*> out;
  for (auto& p : v) out.push_back(&p);
  return out;
}
}  // namespace

TEST(ProdMl, LiquidRoundedDownWithLeastWaste) {
  std::vector<Product> ps = {productJson(R"({"name": "가주", "mg_per_ml": 2, "ampules": [{"ml": 2, "unit": "앰플"}, {"ml": 5, "unit": "앰플"}]})")};
  // 5 to 7.5 mg at 2 mg/mL is 2.5 to 3.75 mL, and the upper end is cut to 3.7 mL so that the dose
  // is not exceeded.
  auto rows = productMlRows(ptrs(ps), {5, 7.5}, {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, "liquid");
  EXPECT_DOUBLE_EQ(rows[0].ml->first, 2.5);
  EXPECT_DOUBLE_EQ(rows[0].ml->second, 3.7);  // 3.75 rounded down
  ASSERT_TRUE(rows[0].cont);
  EXPECT_EQ(rows[0].cont->count, 2);
  EXPECT_DOUBLE_EQ(rows[0].cont->size, 2);
  // Two 2 mL ampoules hold 4 mL and waste 0.3 mL, while one 5 mL ampoule would waste 1.3 mL. Less
  // waste counts before fewer containers.
  EXPECT_EQ(contText(*rows[0].cont), "2 mL 앰플 2개 — 1개 다 + 1.7 mL · 0.3 mL 버림");
}

TEST(ProdMl, ContainerPlanTexts) {
  std::vector<Ampule> a = {{1, "앰플"}, {10, "바이알"}};
  auto one = containerPlan(0.996, a);
  EXPECT_EQ(contText(*one), "1 mL 앰플 1개에서");  // waste 0.004 mL is not mentioned
  auto w = containerPlan(0.995, a);
  // At 0.995 mL the waste is 0.005 mL, the smallest amount here that is still written out.
  EXPECT_EQ(contText(*w), "1 mL 앰플 1개에서 · 0.005 mL 버림");
  // equal waste: fewer containers win (1 × 10 mL over 10 × 1 mL)
  auto ten = containerPlan(10, a);
  EXPECT_EQ(ten->count, 1);
  EXPECT_EQ(ten->unit, "바이알");
  // containers without a volume are skipped; none at all gives nothing
  EXPECT_FALSE(containerPlan(3, {{std::nullopt, "앰플"}, {0, "병"}}));
}

TEST(ProdMl, PremixWholeAndPowder) {
  std::vector<Product> ps = {
      productJson(R"({"name": "가프리믹스주", "mg_per_ml": 5, "ampules": [{"ml": 60, "unit": "백"}], "insured": true})"),
      productJson(R"({"name": "나주", "per_container": {"mg": 1000, "unit": "바이알"}})"),
      productJson(R"({"name": "다주", "per_container": {"mg": 1000, "unit": "바이알"}, "insured": true})"),
      productJson(R"({"name": "라주"})")};
  // Four products give three rows: 나주 and 다주 share the strength of 1000 mg per vial and fall into
  // one group, where more counts the product behind the lead.
  auto rows = productMlRows(ptrs(ps), {600, 600}, {});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].kind, "whole");
  // One bag holds 5 mg/mL × 60 mL = 300 mg, so 600 mg takes two.
  EXPECT_EQ(rows[0].whole->n, 2);
  EXPECT_EQ(wholeText(*rows[0].whole, {600, 600}), "1백 300 mg/60 mL 그대로 × 2");
  EXPECT_EQ(rows[1].kind, "powder");
  EXPECT_EQ(rows[1].lead->name, "다주");  // insured first in its group
  EXPECT_EQ(rows[1].more, 1);
  EXPECT_EQ(rows[2].kind, "none");

  auto r450 = productMlRows(ptrs(ps), {450, 450}, {});
  EXPECT_EQ(r450[0].kind, "powder");  // a whole row that cannot make the dose sorts after the powders
  EXPECT_EQ(r450[1].kind, "whole");
  // 450 mg would be one and a half bags, so there is no count and the text says why the bag is not
  // used.
  EXPECT_FALSE(r450[1].whole->n);
  EXPECT_EQ(wholeText(*r450[1].whole, {450, 450}),
            "1백 300 mg 고정 — 이 용량(450 mg)엔 쓰지 않음 (허가: 소분 · 희석 안 함)");
  EXPECT_EQ(wholeText(*r450[1].whole, {400, 450}).find("이 용량(400~450 mg)") != std::string::npos, true);

  auto pw = productMlRows(ptrs(ps), {400, 1600}, {});
  const ProductMlRow* powder = nullptr;
  for (auto& r : pw)
    if (r.kind == "powder") powder = &r;
  ASSERT_TRUE(powder);
  // 400 mg needs one 1000 mg vial and 1600 mg needs two, as a started vial counts in full.
  EXPECT_EQ(powderCount(*powder->powder), "1~2");
  auto same = productMlRows(ptrs(ps), {1200, 1600}, {});
  // 1200 and 1600 mg both round up to two vials, so a single number is written instead of a range.
  for (auto& r : same)
    if (r.kind == "powder") EXPECT_EQ(powderCount(*r.powder), "2");
}

TEST(ProdMl, NoSplitRules) {
  Product plain = productJson(R"({"name": "가주", "mg_per_ml": 5, "ampules": [{"ml": 60, "unit": "백"}]})");
  EXPECT_FALSE(isNoSplit(plain, std::nullopt, "x"));
  EXPECT_TRUE(isNoSplit(plain, std::string("이 약은 소분 및 희석하여 사용하지 않는다"), "x"));
  EXPECT_TRUE(isNoSplit(plain, std::string("소분하여사용하지 않을 것"), "x"));
  EXPECT_TRUE(isNoSplit(plain, std::nullopt, "inj_peramivir"));
  Product vial = productJson(R"({"name": "가주", "mg_per_ml": 5, "ampules": [{"ml": 20, "unit": "바이알"}]})");
  // The id alone does not decide: with the same id the 60 mL bag may not be split but the 20 mL
  // vial may.
  EXPECT_FALSE(isNoSplit(vial, std::nullopt, "inj_peramivir"));
  // whole fits within 1 % either way
  Product bag = productJson(R"({"name": "프리믹스", "mg_per_ml": 5, "ampules": [{"ml": 60, "unit": "백"}]})");
  // The bag holds 300 mg. 298 mg is 0.7 % below and 303 mg exactly 1 % above, so both fit; 296 mg
  // is 1.3 % below and does not.
  EXPECT_EQ(wholeFits(bag, {298, 298}), 1);
  EXPECT_EQ(wholeFits(bag, {303, 303}), 1);
  EXPECT_EQ(wholeFits(bag, {296, 296}), std::nullopt);
  EXPECT_EQ(wholeFits(bag, {303.1, 303.1}), std::nullopt);
  EXPECT_EQ(wholeFits(bag, {1200, 1200}), 4);
  // 1500 mg would be exactly five bags, yet it is refused while four are accepted, so the number
  // of bags has a limit as well.
  EXPECT_EQ(wholeFits(bag, {1500, 1500}), std::nullopt);
}

TEST(ProdMl, StockedRowsFirstThenConcentration) {
  std::vector<Product> ps = {productJson(R"({"name": "a", "mg_per_ml": 10})"), productJson(R"({"name": "b", "mg_per_ml": 2})"),
                             productJson(R"({"name": "c", "mg_per_ml": 50, "in_stock": true})")};
  ProdMlOptions o;
  o.ours = [](const Product& p) { return p.in_stock; };
  auto rows = productMlRows(ptrs(ps), {10, 10}, o);
  ASSERT_EQ(rows.size(), 3u);
  // At 50 mg/mL this row would come last by concentration; being in stock puts it first. The other
  // two follow from weak to strong, 2 before 10 mg/mL.
  EXPECT_EQ(rows[0].lead->name, "c");
  EXPECT_EQ(rows[1].lead->name, "b");
  EXPECT_EQ(rows[2].lead->name, "a");
  EXPECT_DOUBLE_EQ(rows[1].ml->second, 5);
  EXPECT_DOUBLE_EQ(rows[0].ml->second, 0.2);
}
