// Choosing the product: conditions, the family of a main line, strengths by count, a child's form
// and the default product of a drug for a regimen and a patient.
#include <gtest/gtest.h>

#include "../calc/fixture.h"
#include "lib/pick/pick.h"

using namespace tivra;
using namespace tivra::test;

namespace {
// Lists are compared by name, so a test checks their order as well as their content.
std::vector<std::string> names(const ProductList& l) {
  std::vector<std::string> out;
  for (auto* p : l) out.push_back(p->name);
  return out;
}
// A null pick becomes "(none)", so a failed expectation prints a readable difference instead of
// dereferencing null.
std::string nameOf(const Product* p) { return p ? p->name : "(none)"; }
}  // namespace

// The fields of ProductPrefer are filled by position: name pattern, ratio, lowest and highest
// mg/mL. A ratio is strict and may empty the list, while a pattern that cannot be compiled or a
// concentration that nothing meets leaves the list as it was.
TEST(PickChoose, ProductConditions) {
  Drug d = drugJson(R"({"id": "amoxicillin_clavulanate", "products": [
      {"name": "오구멘틴듀오시럽", "mg_per_ml": 80}, {"name": "아모크라정 375", "unit_mg": 250},
      {"name": "오구멘틴서방정", "unit_mg": 500}, {"name": "아모크라시럽", "mg_per_ml": 50}]})");
  ProductList all = allProducts(d);
  ProductPrefer none;
  EXPECT_EQ(names(preferredProducts(all, nullptr)), names(all));
  EXPECT_EQ(names(preferredProducts(all, &none)), names(all));
  ProductPrefer r14{std::nullopt, "14:1", std::nullopt, std::nullopt};
  EXPECT_TRUE(preferredProducts(all, &r14).empty());
  // Neither syrup states a ratio in digits: one passes with 80 mg/mL, the other with 50 mg/mL. The
  // tablets drop out, as 250 mg reads as 2:1 and 500 mg as 4:1.
  ProductPrefer r7{std::nullopt, "7:1", std::nullopt, std::nullopt};
  EXPECT_EQ(names(preferredProducts(all, &r7)), (std::vector<std::string>{"오구멘틴듀오시럽", "아모크라시럽"}));
  // The lookahead rejects a name with 서방 anywhere in it, which removes one product of four.
  ProductPrefer notSr{"^(?!.*서방)", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(preferredProducts(all, &notSr).size(), 3u);
  // One matching alternative is enough: two syrups and one tablet pass, the sustained-release
  // tablet does not.
  ProductPrefer caseless{"SIRUP|시럽|아모크라정", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(preferredProducts(all, &caseless).size(), 3u);
  ProductPrefer invalid{"(unclosed", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(names(preferredProducts(all, &invalid)), names(all));
  // Both bounds apply together: 80 mg/mL lies within 60 to 100, 50 mg/mL is below, and the tablets
  // have no concentration to compare.
  ProductPrefer conc{std::nullopt, std::nullopt, 60, 100};
  EXPECT_EQ(names(preferredProducts(all, &conc)), (std::vector<std::string>{"오구멘틴듀오시럽"}));
  ProductPrefer nothing{std::nullopt, std::nullopt, 200, std::nullopt};
  EXPECT_EQ(names(preferredProducts(all, &nothing)), names(all));  // none meets it: the list so far
  // The display text is searched as well as the name, without regard to case: "ODT" finds "나 odt".
  ProductPrefer display{"ODT", std::nullopt, std::nullopt, std::nullopt};
  Drug disp = drugJson(R"({"id": "x", "products": [{"name": "가"}, {"name": "나", "display": "나 odt"}]})");
  EXPECT_EQ(names(preferredProducts(allProducts(disp), &display)), (std::vector<std::string>{"나"}));
}

// The family of the given product moves to the front but keeps its list order, so the 10 mg tablet
// stays ahead of the 20 mg one that was passed in. The other products follow in their old order.
TEST(PickChoose, FamilyFirst) {
  Drug d = drugJson(R"({"id": "x", "products": [{"name": "가정10mg", "maker": "A"}, {"name": "나정5mg", "maker": "B"},
      {"name": "가정20mg", "maker": "A"}, {"name": "다정", "maker": "C"}]})");
  ProductList all = allProducts(d);
  EXPECT_EQ(names(familyFirst(all, &d.products[2])), (std::vector<std::string>{"가정10mg", "가정20mg", "나정5mg", "다정"}));
  EXPECT_EQ(names(familyFirst(all, nullptr)), names(all));
  // This product is not in the list and shares no stem with it, so nothing moves.
  Product lone = productJson(R"({"name": "없는정"})");
  EXPECT_EQ(names(familyFirst(all, &lone)), names(all));
}

// The count of units decides before insurance does: 1000 mg is one 1 g vial rather than four
// insured 250 mg vials.
TEST(PickChoose, StrengthForAFixedAdultDose) {
  Drug cef = drugJson(R"({"id": "inj_ceftriaxone", "products": [{"name": "세프트리악손주250밀리그램", "unit_mg": 250, "insured": true},
      {"name": "세프트리악손주1그램", "unit_mg": 1000}]})");
  EXPECT_EQ(nameOf(pickBySolidStrength(allProducts(cef), 1000)), "세프트리악손주1그램");
  // 2000 mg is 13.3 tablets of 150 mg, which is no usable count, but exactly four of 500 mg.
  Drug tin = drugJson(R"({"id": "tinidazole", "products": [{"name": "티니다졸정150", "unit_mg": 150, "insured": true},
      {"name": "티니다졸정500", "unit_mg": 500}]})");
  EXPECT_EQ(nameOf(pickBySolidStrength(allProducts(tin), 2000)), "티니다졸정500");
  // A dose of zero gives no count, hence no product.
  EXPECT_EQ(pickBySolidStrength(allProducts(tin), 0), nullptr);
  Drug stock = drugJson(R"({"id": "x", "products": [{"name": "A정500", "unit_mg": 500}, {"name": "B정250", "unit_mg": 250, "in_stock": true},
      {"name": "C정125", "unit_mg": 125, "in_stock": true}]})");
  // Among small counts stock outranks an exact single tablet; four tablets never do.
  EXPECT_EQ(nameOf(pickBySolidStrength(allProducts(stock), 500)), "B정250");
  // The predicate overrides the in_stock flags. Without stock, one 500 mg tablet beats two of 250
  // mg and four of 125 mg.
  EXPECT_EQ(nameOf(pickBySolidStrength(allProducts(stock), 500, [](const Product&) { return false; })), "A정500");
  Drug whole = drugJson(R"({"id": "x", "products": [{"name": "가정4mg", "unit_mg": 4, "whole_only": true}, {"name": "나캡슐1mg", "unit_mg": 1}]})");
  EXPECT_EQ(nameOf(pickBySolidStrength(allProducts(whole), 2)), "나캡슐1mg");  // never half of a whole-only unit
  // One 4 mg unit beats four 1 mg capsules.
  EXPECT_EQ(nameOf(pickBySolidStrength(allProducts(whole), 4)), "가정4mg");
  EXPECT_EQ(pickBySolidStrength(allProducts(whole), 1.5), nullptr);  // 1½ capsules is not a count
}

// The dose is a range in mg, with equal ends for a single value, and the nearest practical count
// may miss it slightly.
TEST(PickChoose, StrengthForAComputedDose) {
  Drug levo = drugJson(R"({"id": "levothyroxine", "products": [{"name": "씬지로이드정25", "unit_mg": 0.025},
      {"name": "씬지로이드정75", "unit_mg": 0.075}, {"name": "씬지로이드정88", "unit_mg": 0.088},
      {"name": "씬지로이드정112", "unit_mg": 0.112}]})");
  double w = 70, d = 1.6 * w / 1000;  // 0.112 mg
  EXPECT_EQ(nameOf(pickSolidForDose(allProducts(levo), {d, d})), "씬지로이드정112");
  // One 0.075 mg tablet is about 6 % under 0.08 mg, while 0.088 mg is 10 % over. Three 0.025 mg
  // tablets reach the same 0.075 mg but need more units.
  EXPECT_EQ(nameOf(pickSolidForDose(allProducts(levo), {0.08, 0.08})), "씬지로이드정75");
  EXPECT_EQ(pickSolidForDose(allProducts(levo), {0, 0}), nullptr);
  // Both are one 500 mg tablet, so the plain form has to win over the sustained-release one listed
  // first.
  Drug sr = drugJson(R"({"id": "x", "products": [{"name": "가서방정500", "unit_mg": 500}, {"name": "가정500", "unit_mg": 500}]})");
  EXPECT_EQ(nameOf(pickSolidForDose(allProducts(sr), {500, 500})), "가정500");
  // 120 to 240 mg is 0.48 to 0.96 of a capsule. Capsules are not split and a whole one would pass
  // the upper end, so nothing fits.
  Drug caps = drugJson(R"({"id": "x", "products": [{"name": "가캡슐250", "unit_mg": 250}]})");
  EXPECT_EQ(pickSolidForDose(allProducts(caps), {120, 240}), nullptr);
}

// The counting function is passed in, here practicalTabs. For 4 mg, one 4 mg tablet wins over
// eight of 0.5 mg, although the weaker one is listed first.
TEST(PickChoose, ChildSolid) {
  Drug d = drugJson(R"({"id": "x", "products": [{"name": "가정0.5", "unit_mg": 0.5}, {"name": "가정4", "unit_mg": 4}]})");
  EXPECT_EQ(nameOf(pickChildSolid(allProducts(d), {4, 4}, practicalTabs)), "가정4");
  Drug small = drugJson(R"({"id": "x", "products": [{"name": "가정0.75", "unit_mg": 0.75}]})");
  EXPECT_EQ(pickChildSolid(allProducts(small), {6, 6}, practicalTabs), nullptr);  // eight are above six
  // For 5 mg the products need ½, 2 and 3 tablets. The scores quoted below match the distance of
  // the natural logarithm from one tablet, with the half at 1.2 times ln 2 = 0.83.
  Drug half = drugJson(R"({"id": "x", "products": [{"name": "반정", "unit_mg": 10}, {"name": "두정", "unit_mg": 2.5}, {"name": "셋정", "unit_mg": 1.6667}]})");
  EXPECT_EQ(nameOf(pickChildSolid(allProducts(half), {5, 5}, practicalTabs)), "두정");  // 2 (0.69) beats ½ (0.83) and 3
  Drug halfOr3 = drugJson(R"({"id": "x", "products": [{"name": "셋정", "unit_mg": 1}, {"name": "반정", "unit_mg": 6}]})");
  EXPECT_EQ(nameOf(pickChildSolid(allProducts(halfOr3), {3, 3}, practicalTabs)), "반정");  // ½ (0.83) beats 3 (1.10)
}

// An empty product list gives null. The other picks depend on the patient as well as on the
// regimen, so one drug is tried with several of both.
TEST(PickChoose, DefaultProduct) {
  Drug none = drugJson(R"({"id": "x", "products": []})");
  EXPECT_EQ(autoPickProduct(none), nullptr);

  Drug ibu = drugJson(R"({"id": "ibuprofen", "route": "PO", "products": [
      {"name": "부루펜정200밀리그램", "unit_mg": 200, "insured": true, "form": "필름코팅정"},
      {"name": "부루펜정400밀리그램", "unit_mg": 400, "insured": true, "form": "필름코팅정"},
      {"name": "부루펜시럽", "mg_per_ml": 20, "insured": true}],
      "regimens": [{"id": "fever", "mg_per_kg_dose": 10, "times_per_day": [3, 4], "max_mg_per_dose": 400},
                   {"id": "adult", "mg_per_dose": 400, "adult": true}]})");
  // rxP takes the age in months, then the weight in kg.
  RxPatient kid = rxP(48, 16), adult = rxP(240, 70), unknown = rxP(std::nullopt, std::nullopt);
  // At 48 months a film-coated tablet does not fit the age, which leaves the syrup.
  EXPECT_EQ(nameOf(autoPickProduct(ibu, {&ibu.regimens[0], &kid})), "부루펜시럽");
  // 400 mg is one strong tablet or two weak ones, and the single tablet wins.
  EXPECT_EQ(nameOf(autoPickProduct(ibu, {&ibu.regimens[1], &adult})), "부루펜정400밀리그램");
  EXPECT_EQ(nameOf(autoPickProduct(ibu, {&ibu.regimens[0], &adult})), "부루펜정400밀리그램");  // 700 mg capped to 400
  // Age and weight are unknown, yet the adult regimen still gives a dose of 400 mg to choose a
  // strength by.
  EXPECT_EQ(nameOf(autoPickProduct(ibu, {&ibu.regimens[1], &unknown})), "부루펜정400밀리그램");
  // The insured liquid for a child, even when a tablet would be exactly one unit (200 mg at 20 kg).
  RxPatient kid20 = rxP(100, 20);
  EXPECT_EQ(nameOf(autoPickProduct(ibu, {&ibu.regimens[0], &kid20})), "부루펜시럽");
  // Stock comes first for a child when the form fits.
  Drug stock = ibu;
  stock.products[0].in_stock = true;
  // At 100 months the film-coated tablet fits, and 10 mg/kg at 20 kg is exactly one 200 mg tablet,
  // so stock can outrank the insured syrup. The regimen pointer comes from the copy, so that it
  // belongs to the drug being searched.
  EXPECT_EQ(nameOf(autoPickProduct(stock, {&stock.regimens[0], &kid20})), "부루펜정200밀리그램");
  // ... but not when the child is too young to swallow it, nor when its count is not practical.
  EXPECT_EQ(nameOf(autoPickProduct(stock, {&stock.regimens[0], &kid})), "부루펜시럽");
}

// At 36 months plain tablets do not fit the age, but with no liquid in the list the choice falls
// back to tablets by count. The first regimen asks for 0.25 mg/kg at 16 kg, which is 4 mg.
TEST(PickChoose, ChildWithoutLiquid) {
  Drug d = drugJson(R"({"id": "x", "route": "PO", "products": [
      {"name": "가정0.5밀리그램", "unit_mg": 0.5, "insured": true}, {"name": "가정4밀리그램", "unit_mg": 4, "insured": true}],
      "regimens": [{"id": "r", "mg_per_kg_dose": 0.25}, {"id": "six", "mg_per_kg_dose": 0.375}]})");
  RxPatient three = rxP(36, 16);
  EXPECT_EQ(nameOf(autoPickProduct(d, {&d.regimens[0], &three})), "가정4밀리그램");  // one tablet, not eight halves
  // 0.375 mg/kg at 16 kg is 6 mg: eight tablets of 0.75 mg, six of 1 mg or twelve of the
  // sustained-release 0.5 mg.
  Drug small = drugJson(R"({"id": "x", "route": "PO", "products": [
      {"name": "나정0.75밀리그램", "unit_mg": 0.75, "insured": true}, {"name": "나정1밀리그램", "unit_mg": 1, "insured": true},
      {"name": "나서방정", "unit_mg": 0.5, "insured": true}],
      "regimens": [{"id": "six", "mg_per_kg_dose": 0.375}]})");
  // 6 mg: eight or six tablets... six 1 mg tablets fit the limit of six.
  EXPECT_EQ(nameOf(autoPickProduct(small, {&small.regimens[0], &three})), "나정1밀리그램");
  // The sustained-release tablet is both weaker and listed first, so neither the lowest strength
  // nor list order alone would give the expected product.
  Drug only = drugJson(R"({"id": "x", "route": "PO", "products": [
      {"name": "나서방정0.5", "unit_mg": 0.5, "insured": true}, {"name": "나정0.75밀리그램", "unit_mg": 0.75, "insured": true}],
      "regimens": [{"id": "six", "mg_per_kg_dose": 0.375}]})");
  // Eight 0.75 mg tablets are above six: the smallest strength that is not sustained release.
  EXPECT_EQ(nameOf(autoPickProduct(only, {&only.regimens[0], &three})), "나정0.75밀리그램");
}

// A regimen's family narrows the choice to its item_seqs, and an entry without a product is
// skipped. This keeps the syrup out of the "tab" family.
TEST(PickChoose, FamiliesInjectablesAndConcentrations) {
  Drug combo = drugJson(R"({"id": "combo_cold", "route": "PO", "products": [
      {"name": "감기시럽", "item_seq": "201900001", "mg_per_ml": 1}, {"name": "감기정", "item_seq": "201900002", "unit_mg": 1},
      {"name": "감기정2", "item_seq": "201900003", "unit_mg": 1, "insured": true}],
      "families": [{"id": "tab", "label": "정", "item_seqs": ["209900000", "201900002", "201900003"], "label_from": "201900002"},
                   {"id": "none", "label": "없음", "item_seqs": ["209900000"]}],
      "regimens": [{"id": "t", "family": "tab", "amount_bands": [{"label": "성인", "amount": 1, "unit": "정"}]},
                   {"id": "n", "family": "none", "amount_bands": [{"label": "성인", "amount": 1, "unit": "정"}]}]})");
  RxPatient adult = rxP(240, 70);
  EXPECT_EQ(nameOf(autoPickProduct(combo, {&combo.regimens[0], &adult})), "감기정2");  // insured before list order
  // A family that matches no product gives null instead of falling back to the whole list.
  EXPECT_EQ(autoPickProduct(combo, {&combo.regimens[1], &adult}), nullptr);

  Drug inj = drugJson(R"({"id": "inj_x", "route": "IV", "products": [
      {"name": "주사 A", "mg_per_ml": 10, "no_bolus": true, "insured": true}, {"name": "주사 B", "mg_per_ml": 50},
      {"name": "주사 C", "mg_per_ml": 10}]})");
  // The no_bolus product is passed over although it is insured and first, so the next one in list
  // order is taken.
  EXPECT_EQ(nameOf(autoPickProduct(inj, {nullptr, &adult})), "주사 B");
  // The fourth field asks for a concentration. 10 mg/mL is within 1 % of 10.1, and C is taken
  // because A, equally strong, is no_bolus.
  AutoPickOptions conc{nullptr, &adult, {}, 10.1, nullptr};
  EXPECT_EQ(nameOf(autoPickProduct(inj, conc)), "주사 C");
  // no_bolus ranks a product behind others but does not exclude it: when it stands alone it is
  // still returned.
  Drug onlyNoBolus = drugJson(R"({"id": "inj_x", "products": [{"name": "주사 A", "mg_per_ml": 10, "no_bolus": true}]})");
  EXPECT_EQ(nameOf(autoPickProduct(onlyNoBolus, {nullptr, &adult})), "주사 A");

  Drug oral = drugJson(R"({"id": "x", "route": "PO", "products": [{"name": "시럽", "mg_per_ml": 5, "insured": true},
      {"name": "정", "unit_mg": 5, "insured": true}]})");
  EXPECT_EQ(nameOf(autoPickProduct(oral, {nullptr, &adult})), "정");  // a tablet rather than 40 mL of syrup
  // The fourth argument of rxP makes a patient without age and weight count as an adult, which is
  // enough to prefer the tablet.
  RxPatient defaults = rxP(std::nullopt, std::nullopt, false, true);
  EXPECT_EQ(nameOf(autoPickProduct(oral, {nullptr, &defaults})), "정");
  RxPatient nobody = rxP(std::nullopt, std::nullopt);
  EXPECT_EQ(nameOf(autoPickProduct(oral, {nullptr, &nobody})), "시럽");  // neither child nor adult-like: first insured
}

TEST(PickChoose, TitrationUsesTheFirstStepAndTheMeasuredWeight) {
  // The three amounts point to different picks: the first titration step of 25 mg is one weak
  // tablet, while 100 mg or the first_dose of 200 mg would suit the strong one.
  Drug d = drugJson(R"({"id": "x", "route": "PO", "products": [{"name": "가정25", "unit_mg": 25, "insured": true},
      {"name": "가정100", "unit_mg": 100, "insured": true}],
      "regimens": [{"id": "t", "mg_per_dose": 100, "first_dose": 200, "titration": [{"mg_per_dose": 25, "days": 3}, {"mg_per_dose": 100}]}]})");
  RxPatient adult = rxP(240, 70);
  EXPECT_EQ(nameOf(autoPickProduct(d, {&d.regimens[0], &adult})), "가정25");
  // An estimated weight is dropped: at 200 months the core estimates nothing, so no per-kg dose.
  Drug kg = drugJson(R"({"id": "x", "route": "PO", "products": [{"name": "가정10", "unit_mg": 10, "insured": true},
      {"name": "가정500", "unit_mg": 500, "insured": true}], "regimens": [{"id": "k", "mg_per_kg_dose": 7}]})");
  // Both patients have the same age and weight; the third argument marks the weight as estimated,
  // and that alone changes the pick.
  RxPatient est = rxP(200, 70, true);
  RxPatient measured = rxP(200, 70, false);
  EXPECT_EQ(nameOf(autoPickProduct(kg, {&kg.regimens[0], &measured})), "가정500");  // 490 mg: one 500 mg tablet
  EXPECT_EQ(nameOf(autoPickProduct(kg, {&kg.regimens[0], &est})), "가정10");        // no dose: first insured counted
}

TEST(PickChoose, AdultLikeChildGetsAPracticalStrength) {
  // 40 kg at 100 months: a child by the label rule, adult-like by weight; a banded 75 mg dose.
  Drug d = drugJson(R"({"id": "x", "route": "PO", "products": [
      {"name": "가캡슐30밀리그램", "unit_mg": 30, "insured": true}, {"name": "가캡슐75밀리그램", "unit_mg": 75, "insured": true},
      {"name": "가현탁용분말", "mg_per_ml": 6, "insured": true}],
      "regimens": [{"id": "b", "age_bands": [{"label": "40 kg 이상", "min_kg": 40, "mg_per_dose": 75, "times_per_day": 2}]},
                   {"id": "f", "fixed": {"amount": "1캡슐"}}]})");
  RxPatient p = rxP(100, 40);
  // 75 mg is one 75 mg capsule but 2½ of 30 mg, and capsules are not split. The insured suspension
  // is not preferred, because the weight makes the patient adult-like.
  EXPECT_EQ(nameOf(autoPickProduct(d, {&d.regimens[0], &p})), "가캡슐75밀리그램");
  // "1캡슐" is a count without milligrams, so there is no dose to compare strengths with.
  EXPECT_EQ(nameOf(autoPickProduct(d, {&d.regimens[1], &p})), "가캡슐30밀리그램");  // no dose: the first insured
}
