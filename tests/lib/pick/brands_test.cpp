// Representative brands of one strength.
#include "lib/pick/brands.h"

#include <gtest/gtest.h>

#include "../calc/fixture.h"

using namespace tivra;
using namespace tivra::test;

// The tolerance is relative: 20 against 20.09 (0.45 %) and 100 against 100.4 (0.4 %) are the same,
// 20 against 20.2 (1 %) is not. Both products must carry the same kinds of strength, and two
// products without one do not match.
TEST(Brands, SameStrength) {
  auto P = [](const char* j) { return productJson(j); };
  struct { Product a, b; bool same; } cases[] = {
      {P(R"({"name": "a", "mg_per_ml": 20})"), P(R"({"name": "b", "mg_per_ml": 20.09})"), true},
      {P(R"({"name": "a", "mg_per_ml": 20})"), P(R"({"name": "b", "mg_per_ml": 20.2})"), false},
      {P(R"({"name": "a", "mg_per_ml": 20, "mg_per_g": 5})"), P(R"({"name": "b", "mg_per_ml": 20})"), false},
      {P(R"({"name": "a", "mg_per_g": 100})"), P(R"({"name": "b", "mg_per_g": 100.4})"), true},
      {P(R"({"name": "a", "unit_mg": 500})"), P(R"({"name": "b", "unit_mg": 500})"), true},
      {P(R"({"name": "a", "unit_mg": 500})"), P(R"({"name": "b", "mg_per_ml": 500})"), false},
      {P(R"({"name": "a"})"), P(R"({"name": "b"})"), false},
  };
  for (auto& c : cases) EXPECT_EQ(sameStrength(c.a, c.b), c.same) << c.a.name << c.b.name;
}

// The chosen product leads, then stock, then insured brands by ascending item_seq. Six stems have
// 500 mg, so a limit of three leaves three more; the 250 mg product is not counted.
TEST(Brands, TopBrandsOnePerStem) {
  Drug d = drugJson(R"({"id": "x", "products": [
      {"name": "가정500", "unit_mg": 500, "item_seq": "201500001"},
      {"name": "나정500", "unit_mg": 500, "item_seq": "199000001", "insured": true},
      {"name": "다정500", "unit_mg": 500, "item_seq": "200100001", "insured": true},
      {"name": "다정 500mg", "unit_mg": 500, "item_seq": "200000001", "insured": true},
      {"name": "라정500", "unit_mg": 500, "item_seq": "abc", "insured": true},
      {"name": "마정250", "unit_mg": 250, "insured": true},
      {"name": "바정500", "unit_mg": 500, "item_seq": "200100001", "insured": true, "in_stock": true},
      {"name": "사정500", "unit_mg": 500, "item_seq": "201000001"}]})");
  ProductList all = allProducts(d);
  TopBrands t = topBrands(all, d.products[0], 3);
  std::vector<std::string> got;
  for (auto* p : t.list) got.push_back(p->name);
  EXPECT_EQ(got, (std::vector<std::string>{"가정500", "바정500", "나정500"}));
  EXPECT_EQ(t.more, 3u);  // 다 (one stem for two products), 라, 사
  // The predicate replaces the in_stock flags, so 바 falls back to its place by item_seq. 다 is
  // shown by its lower-numbered product, a non-numeric item_seq sorts behind the numeric ones, and
  // uninsured 사 is the one left over.
  TopBrands noStock = topBrands(all, d.products[0], 5, [](const Product&) { return false; });
  got.clear();
  for (auto* p : noStock.list) got.push_back(p->name);
  EXPECT_EQ(got, (std::vector<std::string>{"가정500", "나정500", "다정 500mg", "바정500", "라정500"}));
  EXPECT_EQ(noStock.more, 1u);
}
