// Lab keys, directions at their bounds, the screens labs lead to and the blood-pressure tests.
#include "lib/parse/labs.h"

#include <gtest/gtest.h>

using namespace tivra;

// Letter case is ignored, and Korean and English names fold into one key, so the direction and
// lead rules need only one spelling each. DBP keeps a key of its own, apart from the bp shared by
// SBP and "혈압".
TEST(LabKey, CanonicalNames) {
  struct C { const char* in; const char* key; } cases[] = {
      {"K", "k"}, {"칼륨", "k"}, {"포타슘", "k"}, {"NA", "na"}, {"나트륨", "na"}, {"BST", "혈당"}, {"혈당", "혈당"},
      {"Ca", "ca"}, {"칼슘", "ca"}, {"Mg", "mg"}, {"마그네슘", "mg"}, {"BT", "체온"}, {"맥박", "hr"}, {"SBP", "bp"},
      {"혈압", "bp"}, {"CPK", "ck"}, {"인산", "p"}, {"phosphate", "p"}, {"Lactate", "젖산"}, {"락테이트", "젖산"},
      {"pH", "ph"}, {"Osm", "삼투압"}, {"osmolality", "삼투압"}, {"INR", "inr"}, {"DBP", "dbp"},
  };
  for (auto& c : cases) EXPECT_EQ(labKey(c.in), c.key) << c.in;
}

TEST(LabDir, BoundsOfEachKey) {
  struct C { const char* name; double v; bool mmol; const char* dir; } cases[] = {
      {"Ca", 12, false, "high"}, {"Ca", 11.9, false, ""}, {"Ca", 8.5, false, ""}, {"Ca", 8.4, false, "low"},
      {"Ca", 2.1, true, ""}, {"Ca", 13, true, ""},
      {"체온", 40, false, ""}, {"체온", 40.1, false, "high"}, {"BT", 35, false, "low"}, {"BT", 35.1, false, ""},
      {"K", 5.5, false, "high"}, {"K", 5.4, false, ""}, {"K", 3.5, false, ""}, {"K", 3.4, false, "low"},
      {"Na", 200, false, ""}, {"Na", 135, false, ""}, {"Na", 134, false, "low"},
      {"혈당", 250, false, "high"}, {"BST", 249, false, ""}, {"BST", 70, false, ""}, {"BST", 69, false, "low"},
      {"Mg", 5, false, ""}, {"Mg", 1.8, false, ""}, {"Mg", 1.7, false, "low"},
      {"HR", 150, false, "high"}, {"HR", 149, false, ""}, {"HR", 50, false, ""}, {"맥박", 49, false, "low"},
      {"BP", 180, false, "high"}, {"SBP", 179, false, ""}, {"혈압", 90, false, ""}, {"혈압", 89, false, "low"},
      {"CK", 50000, false, ""}, {"INR", 9, false, ""},
  };
  for (auto& c : cases) EXPECT_EQ(labDir(c.name, c.v, c.mmol).value_or(""), c.dir) << c.name << " " << c.v;
}

TEST(LabLeads, FromTypedLines) {
  using L = std::vector<std::string>;
  // Leads need more than a direction: INR has none but leads to a card at 8 with warfarin, and a
  // temperature of 41 is high yet leads nowhere. Context changes the order: vomiting moves the DKA
  // card ahead for an adult with BST 450, and a ward call or a denied headache puts the inpatient
  // pressure card first. At 150/90 the pressure is not "high", yet an adult still gets the
  // outpatient set and a child gets nothing.
  struct C { const char* raw; std::optional<std::string> group; L leads; } cases[] = {
      {"K 7.0", std::nullopt, {"card:hyperkalemia"}},
      {"K 5.4", std::nullopt, {}},
      {"칼륨 3.0", std::nullopt, {"card:hypokalemia"}},
      {"DKA K 6", std::nullopt, {"card:dka", "card:hyperkalemia"}},
      {"Na 125", std::nullopt, {"card:hyponatremia"}},
      {"혈당 40", std::nullopt, {"card:hypoglycemia"}},
      {"BST 450", "child", {"card:peds_dka"}},
      {"BST 450 구토", "adult", {"card:dka", "card:inpatient_hyperglycemia"}},
      {"BST 450", "adult", {"card:inpatient_hyperglycemia", "card:dka"}},
      {"HR 40", std::nullopt, {"card:bradycardia"}},
      {"HR 160", std::nullopt, {"card:tachy_unstable", "card:tachy_svt", "card:tachy_wide", "card:tachy_af_rvr"}},
      {"Mg 1.2", std::nullopt, {"card:lyte_mg_ca_phos"}},
      {"와파린 INR 8 출혈 없음", std::nullopt, {"card:anticoag_reversal"}},
      {"INR 1.2", std::nullopt, {}},
      {"Ca 7.5", std::nullopt, {"card:lyte_mg_ca_phos"}},
      {"Ca 13", std::nullopt, {"card:hypercalcemia"}},
      {"체온 34도", std::nullopt, {"card:hypothermia"}},
      {"체온 41도", std::nullopt, {}},
      {"SBP 80", std::nullopt, {"card:shock"}},
      {"혈압 200/120", std::nullopt, {"card:htn_emergency", "card:inpatient_htn"}},
      {"병동 콜 혈압 200/120", std::nullopt, {"card:inpatient_htn", "card:htn_emergency"}},
      {"혈압 200/120 두통 없음", std::nullopt, {"card:inpatient_htn", "card:htn_emergency"}},
      {"혈압 150/90", "adult", {"set:pc_hypertension"}},
      {"입원 혈압 150/90", "adult", {"card:inpatient_htn", "set:pc_hypertension"}},
      {"혈압 150/90", "child", {}},
      {"임신 30주 혈압 165/100", std::nullopt, {"card:eclampsia", "card:htn_emergency", "set:pc_hypertension"}},
      {"K 7 칼륨 7.5", std::nullopt, {"card:hyperkalemia"}},
  };
  // Comparing whole vectors checks the order too, which matters because the first lead is the most
  // fitting one. It also shows that "K 7 칼륨 7.5", two names for one key, gives its card once.
  for (auto& c : cases) EXPECT_EQ(labLeads(parseQuery(c.raw), c.group), c.leads) << c.raw;
}

TEST(PregnancyAndPressure, SevereLowAndSodium) {
  // Severe means a systolic value of at least 160 or a diastolic one of at least 110, in a
  // pregnancy of 20 weeks or more or of unknown length. 159/109 misses both bounds by one.
  // Planning a pregnancy or being of childbearing age does not count as being pregnant.
  struct C { const char* raw; bool severe; } severe[] = {
      {"임신 30주 혈압 160/100", true},
      {"임신 30주 혈압 159/109", false},
      {"임신 30주 혈압 150/110", true},
      {"임신 30주 DBP 115", true},
      {"임신 30주 DBP 170", true},   // the diastolic value itself is tested against 110
      {"임신 19주 혈압 170/115", false},
      {"임신 20주 혈압 170/115", true},
      {"임신 혈압 170/115", true},
      {"임신 계획 혈압 170/115", false},
      {"가임기 임신 혈압 170/115", false},
      {"혈압 170/115", false},
  };
  for (auto& c : severe) EXPECT_EQ(severePregnancyBp(parseQuery(c.raw)), c.severe) << c.raw;
  EXPECT_TRUE(lowBpAntihypertensive(parseQuery("혈압약 혈압 130/80")));
  // Both parts are needed: words for a blood-pressure drug and a systolic value below 140, so 139
  // passes and 140 does not. The last pressure case has a low enough value but no drug.
  EXPECT_TRUE(lowBpAntihypertensive(parseQuery("고혈압 약 SBP 139")));
  EXPECT_FALSE(lowBpAntihypertensive(parseQuery("혈압약 혈압 140/80")));
  EXPECT_FALSE(lowBpAntihypertensive(parseQuery("혈압 130/80")));
  EXPECT_TRUE(naNotLow(parseQuery("Na 135")));
  EXPECT_FALSE(naNotLow(parseQuery("Na 134")));
  // No sodium was typed, so the answer is false: the test asks for a sodium value that is not low,
  // not merely for the absence of a low one.
  EXPECT_FALSE(naNotLow(parseQuery("K 3")));
}
