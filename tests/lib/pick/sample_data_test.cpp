// The sample data's dose lines and default products: every regimen computes without fault for three
// patients, and the rows below give the expected doses and products.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "lib/calc/dose.h"
#include "lib/data/json.h"
#include "lib/pick/pick.h"

using namespace tivra;

namespace {
// Runs the dose calculation and the default product choice over data/drugs.json. The file is read
// and parsed once, on first use, and both tests share the resulting list, with drug and regimen
// finding entries by id. One test sweeps the regimens with three patients and asks for some
// result; the other compares chosen rows with exact milligrams, refusal texts and product codes.
const std::vector<Drug>& sampleDrugs() {
  static const std::vector<Drug> drugs = [] {
    std::ifstream in(std::string(TIVRA_SOURCE_DIR) + "/data/drugs.json");
    std::ostringstream s;
    s << in.rdbuf();
    rapidjson::Document doc;
    // Text that does not parse gives an empty list, not an abort. The sweep therefore first
    // asserts that the list is not empty, as its loops would otherwise pass without checking
    // anything.
    if (!json::parse(s.str(), doc)) return std::vector<Drug>{};
    return readList(json::get(doc, "drugs"), readDrug);
  }();
  return drugs;
}
// Points into the static list, so the result stays valid for the whole run. An unknown id gives
// nullptr, which the caller has to check before use.
const Drug* drug(const std::string& id) {
  for (const auto& d : sampleDrugs())
    if (d.id == id) return &d;
  return nullptr;
}
const Regimen* regimen(const Drug& d, const std::string& id) {
  for (const auto& r : d.regimens)
    if (r.id == id) return &r;
  return nullptr;
}
}  // namespace

TEST(SampleDoses, EveryRegimenGivesALine) {
  ASSERT_FALSE(sampleDrugs().empty());
  // The third patient keeps neither age nor weight, so regimens must also cope with having no
  // input.
  DosePatient kid, adult, unknown;
  kid.ageMonths = 48;
  kid.weightKg = 16;
  adult.ageMonths = 480;
  adult.weightKg = 70;
  for (const auto& d : sampleDrugs())
    for (const auto& r : d.regimens)
      for (const DosePatient* p : {&kid, &adult, &unknown}) {
        DoseLine line = computeDrugDose(d, r, *p);
        // One sign of a result is enough: a refusal, a fixed amount, a volume or milligrams above
        // 0. A line left at {0, 0} with nothing else set fails.
        bool something = line.blocked || line.fixedAmount || line.mlTotal || line.mgPerDose.second > 0;
        EXPECT_TRUE(something) << d.id << "/" << r.id;
        if (line.blocked) EXPECT_FALSE(line.blocked->empty()) << d.id << "/" << r.id;
      }
}

TEST(SampleDoses, DosesAndProducts) {
  // Age is in months and weight in kilograms. A row with a refusal text expects {0, 0} milligrams.
  struct Row {
    const char* drug;
    const char* regimen;
    std::optional<double> age, kg;
    Pair mg;
    const char* product;  // the default product's item_seq, "" for none
    const char* blocked;
  };
  const std::vector<Row> rows = {
      {"naproxen", "adult_pain", 240, 70, {250, 250}, "198712001", nullptr},  // 250 mg: one 250 mg tablet
      {"azithromycin", "child", 48, 16, {160, 160}, "199612005", nullptr},    // 4 mL of 40 mg/mL
      {"azithromycin", "adult_3day", 240, 70, {500, 500}, "201812006", nullptr},
      {"azithromycin", "child", 4, 6, {0, 0}, "", "6개월 미만 — 이 용법의 대상 연령 아님"},
      {"gabapentin", "neuropathic", 600, 70, {300, 300}, "199712008", nullptr},
      {"metformin", "start", 600, 80, {500, 1000}, "199312010", nullptr},
      {"metformin", "xr", 600, 80, {500, 2000}, "200812012", nullptr},
      {"metformin", "child", 100, 30, {0, 0}, "", "10세 미만 — 이 용법의 대상 연령 아님"},
      {"montelukast", "asthma", 48, 16, {4, 4}, "200312017", nullptr},  // granules before chewable tablets
      {"montelukast", "asthma", 100, 30, {5, 5}, "200312017", nullptr},  // a child: granules before tablets
      {"montelukast", "asthma", 240, 70, {10, 10}, "199812016", nullptr},
      {"oseltamivir", "treat_child", 48, 16, {45, 45}, "201112021", nullptr},
      {"oseltamivir", "treat_child", 100, 40, {75, 75}, "200012020", nullptr},  // adult-like: the 75 mg capsule
      {"oseltamivir", "treat_adult", 240, 70, {75, 75}, "200012020", nullptr},
      {"oseltamivir", "treat_infant", 6, 7.5, {22.5, 22.5}, "201112021", nullptr},
      {"cetirizine", "allergy", 100, 30, {5, 10}, "199212024", nullptr},
      {"cetirizine", "allergy", 240, 70, {10, 10}, "198912022", nullptr},
  };
  for (const auto& row : rows) {
    const Drug* d = drug(row.drug);
    ASSERT_TRUE(d) << row.drug;
    const Regimen* r = regimen(*d, row.regimen);
    ASSERT_TRUE(r) << row.regimen;
    DosePatient dp;
    dp.ageMonths = row.age;
    dp.weightKg = row.kg;
    // The calculation and the product choice take different patient types, so the same age and
    // weight go into both; otherwise the product would be chosen for another patient than the
    // dose.
    RxPatient rx;
    rx.ageMonths = row.age;
    rx.weightKg = row.kg;
    DoseLine line = computeDrugDose(*d, *r, dp);
    EXPECT_EQ(line.mgPerDose, row.mg) << row.drug << "/" << row.regimen;
    // A line without a refusal and a row without one both read as "", so an unexpected refusal
    // fails here too.
    EXPECT_EQ(line.blocked.value_or(""), row.blocked ? row.blocked : "") << row.drug << "/" << row.regimen;
    // A refused dose has no product to choose, so the row's empty product code is not compared.
    if (row.blocked) continue;
    const Product* p = autoPickProduct(*d, {r, &rx});
    EXPECT_EQ(p ? p->item_seq : "", row.product) << row.drug << "/" << row.regimen;
  }
}
