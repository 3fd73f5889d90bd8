/*
 * Checks how JSON objects become the typed records for drugs, sets, cards, sources and supplies,
 * along with small helpers that work on those records. A value of the wrong type, a null or an
 * empty text reads as absent instead of failing, and list items of the wrong type are dropped. The
 * tests parse a literal, pass it to a reader and compare the fields, first for full records, then
 * for malformed ones, then for single rules.
 */
#include "lib/data/records.h"

#include <gtest/gtest.h>

#include "lib/data/json.h"
#include "lib/set/setflag.h"

using namespace tivra;

namespace {
// A literal that doesn't parse is reported here, but the test goes on, because EXPECT doesn't stop
// it and ASSERT can't be used in a function that returns a value.
rapidjson::Document parsed(const char* text) {
  rapidjson::Document doc;
  EXPECT_TRUE(json::parse(text, doc)) << text;
  return doc;
}
}  // namespace

TEST(Records, DrugWithEveryKindOfField) {
  // The J delimiter is needed: a product name below ends in a closing parenthesis followed by a
  // quote, which would end a plain raw string.
  auto doc = parsed(R"J({
    "id": "combo_amoxclav", "name_ko": "아목시실린/클라불란산", "name_en": "amoxicillin/clavulanate",
    "aliases": ["오구멘틴", 7, "augmentin"], "class": "페니실린계", "route": "PO",
    "cautions": ["설사"], "contraindications": [], "sources": ["S1", "S2"],
    "review": {"status": "reviewed", "reviewer": null, "date": "2026-03-01", "note": "", "prev_note": "x"},
    "min_age_months": 3, "high_alert": "", "kind": "combo",
    "age_limit": {"min_months": null, "rule": "안전성 미확립", "quote": "3개월 미만", "url": "https://x"},
    "age_contra": [{"below_months": 1, "text": "신생아 금기", "soft": true}, "junk"],
    "infusion_units": ["mg/h"], "infusion_default": {"amount": 1, "unit": "mg", "total_ml": 1, "neat": true},
    "families": [{"id": "f1", "label": "시럽", "form": "mL", "unit": "mL", "item_seqs": ["200100001"],
                  "names": ["오구멘틴시럽"], "label_from": null}],
    "regimens": [{
      "id": "r1", "label": "소아 중이염", "basis": "guideline", "intl": "AAP", "prn": false, "adult": true,
      "mg_per_kg_day": [80, 90], "times_per_day": 2, "interval_h": [8, 12], "duration_days": [5, 10],
      "max_mg_per_dose": 2000, "max_mg_per_day_by_age": [{"min_months": 0, "max_months": 143, "mg": 3000}],
      "fixed": {"amount": "1포"}, "family": "f1",
      "product_prefer": {"name_re": "듀오", "ratio": "14:1", "min_mg_per_ml": 100},
      "age_bands": [{"label": "6-11개월", "min_months": 6, "max_months": null, "min_kg": 7, "mg_per_dose": [120, 160], "times_per_day": 3}],
      "amount_bands": [{"label": "2-6세", "min_months": 24, "amount": 0.5, "unit": "정", "interval_h": [4, 6], "max_times_per_day": 5}],
      "titration": [{"mg_per_dose": 250, "times_per_day": 2, "days": 3}, {"label": "이후 유지"}]
    }, 42],
    "products": [{
      "name": "오구멘틴듀오시럽(아목시실린/클라불란산)", "maker": "한국GSK", "item_seq": "199601234",
      "spclty": "전문의약품", "insured": true, "in_stock": "yes", "mg_per_ml": 80, "salt_mg_per_ml": null,
      "ampules": [{"ml": 70, "unit": "병"}], "per_container": {"mg": 500, "unit": "바이알"}, "whole_only": true,
      "display": ""
    }]
  })J");
  Drug d = readDrug(doc);
  EXPECT_EQ(d.id, "combo_amoxclav");
  // The number 7 is dropped, not turned into text, and the order of the other two is kept.
  EXPECT_EQ(d.aliases, (Texts{"오구멘틴", "augmentin"}));
  EXPECT_EQ(d.class_, "페니실린계");
  EXPECT_EQ(d.review.date, "2026-03-01");
  EXPECT_FALSE(d.review.reviewer);
  EXPECT_FALSE(d.review.note);  // empty text is absent
  EXPECT_FALSE(d.high_alert);
  EXPECT_EQ(d.min_age_months, 3);
  // The record is there even though its min_months is null, so having an age limit doesn't mean
  // having a number; callers must test both.
  ASSERT_TRUE(d.age_limit);
  EXPECT_FALSE(d.age_limit->min_months);
  EXPECT_EQ(d.age_limit->rule, "안전성 미확립");
  // "junk" is not a record and is skipped.
  ASSERT_EQ(d.age_contra.size(), 1u);
  EXPECT_TRUE(d.age_contra[0].soft);
  ASSERT_TRUE(d.infusion_default);
  EXPECT_TRUE(d.infusion_default->neat);
  ASSERT_EQ(d.families.size(), 1u);
  EXPECT_FALSE(d.families[0].label_from);

  // The 42 after the regimen is skipped in the same way.
  ASSERT_EQ(d.regimens.size(), 1u);
  const Regimen& g = d.regimens[0];
  EXPECT_FALSE(g.prn);
  EXPECT_TRUE(g.adult);
  EXPECT_EQ(g.mg_per_kg_day, NumRange::of(80, 90));
  // A plain 2 becomes a range with both ends at 2, so code that works on ranges needs no special
  // case for it.
  EXPECT_EQ(g.times_per_day, NumRange::of(2));
  EXPECT_EQ(g.interval_h, NumRange::of(8, 12));
  EXPECT_FALSE(g.mg_per_dose.present());
  EXPECT_EQ(g.max_mg_per_dose, 2000);
  // The daily maximum by age is a list of its own and doesn't fill this field.
  EXPECT_FALSE(g.max_mg_per_day);
  ASSERT_EQ(g.max_mg_per_day_by_age.size(), 1u);
  EXPECT_EQ(g.max_mg_per_day_by_age[0].max_months, 143);
  ASSERT_TRUE(g.fixed);
  EXPECT_EQ(g.fixed->amount, "1포");
  ASSERT_TRUE(g.product_prefer);
  EXPECT_EQ(g.product_prefer->ratio, "14:1");
  EXPECT_FALSE(g.product_prefer->max_mg_per_ml);
  ASSERT_EQ(g.age_bands.size(), 1u);
  // Null reads as no value, not as 0, which would otherwise look like a real age in months.
  EXPECT_FALSE(g.age_bands[0].max_months);
  EXPECT_EQ(g.age_bands[0].mg_per_dose, NumRange::of(120, 160));
  ASSERT_EQ(g.amount_bands.size(), 1u);
  EXPECT_EQ(g.amount_bands[0].amount, NumRange::of(0.5));
  EXPECT_FALSE(g.amount_bands[0].times_per_day.present());
  ASSERT_EQ(g.titration.size(), 2u);
  EXPECT_EQ(g.titration[0].days, NumRange::of(3));
  // The last step has only a label. Its missing days give an empty range, not a range of 0.
  EXPECT_FALSE(g.titration[1].days.present());
  EXPECT_EQ(g.titration[1].label, "이후 유지");

  ASSERT_EQ(d.products.size(), 1u);
  const Product& p = d.products[0];
  EXPECT_TRUE(p.insured);
  EXPECT_FALSE(p.in_stock);  // only an exact true counts
  EXPECT_EQ(p.mg_per_ml, 80);
  EXPECT_FALSE(p.salt_mg_per_ml);
  ASSERT_EQ(p.ampules.size(), 1u);
  EXPECT_EQ(p.ampules[0].unit, "병");
  ASSERT_TRUE(p.per_container);
  EXPECT_EQ(p.per_container->mg, 500);
  EXPECT_EQ(productDisplayName(p), p.name);  // empty display falls back on the name
}

// Records of any shape read without failing; wrong types read as absent, empty lists stay empty.
TEST(Records, MalformedRecordsReadAsAbsent) {
  // The texts are valid JSON with wrong types inside, such as a number for an id, an object for a
  // list or text for a number.
  const char* shapes[] = {
      R"({})",
      R"({"id": 5, "name_ko": ["x"], "aliases": "a", "regimens": {}, "products": "p", "review": "ok"})",
      R"({"regimens": [null, 1, "r", {"mg_per_dose": {"min": "a"}, "age_bands": [[]], "fixed": "1정"}]})",
      R"({"products": [{"ampules": "앰플", "per_container": 5, "mg_per_ml": "80"}]})",
      R"({"weight_doses": [{"per_kg": [1], "bands": [{"dose": null}], "infusion": []}]})",
      R"({"items": [{"drug": 1}], "flags": [{"when": 144}], "population": 3})",
      R"({"age_limit": [], "infusion_default": "1 mg/mL", "families": [{"item_seqs": [1, 2]}]})",
  };
  for (const char* text : shapes) {
    auto doc = parsed(text);
    // Each text goes through all five readers, whatever kind of record it resembles, so a reader
    // also meets objects that have none of its fields.
    Drug d = readDrug(doc);
    Set s = readSet(doc);
    Card c = readCard(doc);
    Source src = readSource(doc);
    SuppliesFile f = readSuppliesFile(doc);
    // The id of 5 is not converted to "5"; it reads as empty text.
    EXPECT_TRUE(d.id.empty()) << text;
    EXPECT_TRUE(d.aliases.empty()) << text;
    EXPECT_FALSE(d.age_limit) << text;
    EXPECT_FALSE(d.infusion_default) << text;
    // Runs only for the items that were kept. In the third text that is one regimen out of four
    // list items; with no regimens the loop body doesn't run.
    for (auto& g : d.regimens) {
      EXPECT_FALSE(g.mg_per_dose.present()) << text;
      EXPECT_FALSE(g.fixed) << text;
    }
    for (auto& p : d.products) {
      EXPECT_TRUE(p.ampules.empty()) << text;
      EXPECT_FALSE(p.per_container) << text;
      // "80" in quotes is text, and numbers are not read out of text.
      EXPECT_FALSE(p.mg_per_ml) << text;
    }
    for (auto& w : c.weight_doses) {
      // [1] has one number, and a list needs two to be a range.
      EXPECT_FALSE(w.per_kg.present()) << text;
      EXPECT_FALSE(w.infusion) << text;
    }
    // A population of 3 is not text, so the set counts as one for children, just as with no
    // population.
    EXPECT_STREQ(setPopulation(s), "child") << text;
    EXPECT_TRUE(src.id.empty());
    EXPECT_FALSE(f._schema);
  }
}

TEST(Records, CardWeightRows) {
  auto doc = parsed(R"({"id": "c3a", "number": "3a", "title": "아나필락시스", "why": "",
    "dilution": null, "hero_branch": true,
    "kr_label": {"drug": "inj_epinephrine", "item_seq": "200000001", "blocks": 2},
    "weight_doses": [
      {"label": "소아 IM", "per_kg": {"min": 4, "max": 5}, "unit": "mg", "max": null, "conc_mg_per_ml": 1, "hero": true},
      {"label": "성인 고정", "per_kg": 0, "unit": "mg", "bands": [{"dose": 0.5}, {"dose": 0.15, "min_kg": 0, "max_kg": 25}]},
      {"label": "정주", "per_kg": [0.05, 0.5], "unit": "mcg/min", "infusion": {"diluent": "N/S", "diluent_ml": 250, "drug_mg": 1}}
    ]})");
  Card c = readCard(doc);
  EXPECT_EQ(c.number, "3a");
  EXPECT_FALSE(c.dilution);
  EXPECT_TRUE(c.hero_branch);
  ASSERT_TRUE(c.kr_label);
  EXPECT_EQ(c.kr_label->blocks, 2);
  ASSERT_EQ(c.weight_doses.size(), 3u);
  // The min and max object gives the same range as the list [4, 5] would.
  EXPECT_EQ(c.weight_doses[0].per_kg, NumRange::of(4, 5));
  EXPECT_FALSE(c.weight_doses[0].max);
  // Zero is a value that was given, so the range is present, unlike a missing per_kg. The amounts
  // of this row are in its bands.
  EXPECT_EQ(c.weight_doses[1].per_kg, NumRange::of(0));
  ASSERT_EQ(c.weight_doses[1].bands.size(), 2u);
  // The first band has no weight limits and they stay absent, while the second has both.
  EXPECT_FALSE(c.weight_doses[1].bands[0].min_kg);
  EXPECT_EQ(c.weight_doses[1].bands[1].max_kg, 25);
  ASSERT_TRUE(c.weight_doses[2].infusion);
  EXPECT_EQ(c.weight_doses[2].infusion->diluent_ml, 250);
}

TEST(Records, CardNumbersAreTextAndOnlyTwentySixToThirtyFiveAreWard) {
  struct {
    const char* number;
    // The number at the start of the text decides, and it must lie within 26 to 35. "30a" gives 30
    // and "035" gives 35, so both are in; "260" is read as 260, not as 26 and a rest; "a27" and ""
    // don't start with a digit.
    bool ward;
  } cases[] = {{"26", true}, {"35", true}, {"30a", true}, {"25", false}, {"36", false},
               {"3a", false}, {"", false}, {"a27", false}, {"260", false}, {"035", true}};
  for (auto& c : cases) {
    Card card;
    card.number = c.number;
    EXPECT_EQ(isWardCard(card), c.ward) << c.number;
  }
  // "3a" compares as text: it sorts between "3" and "4" and after "26".
  EXPECT_LT(std::string("3"), std::string("3a"));
  EXPECT_LT(std::string("26"), std::string("3a"));
}

TEST(Records, SetWithoutPopulationIsAChildSet) {
  auto doc = parsed(R"({"id": "pc_fever", "name": "소아 발열", "summary": "",
    "items": [{"drug": "acetaminophen", "regimen": "child", "label": "필요시", "choice": "a", "pop": "child"}],
    "flags": [{"when": "age_months>=144", "text": "성인 세트로", "link": "set_adult"}]})");
  Set s = readSet(doc);
  // The record names no population at all, which must not be taken as a set for everyone.
  EXPECT_STREQ(setPopulation(s), "child");
  ASSERT_EQ(s.flags.size(), 1u);
  // with only a weight known, the age condition never holds
  EXPECT_FALSE(evalWhen(s.flags[0].when, std::nullopt, 70));
  EXPECT_TRUE(namesAdultSet(s.flags[0]));
  struct {
    const char* pop;
    const char* want;
  } cases[] = {{"adult", "adult"}, {"all", "all"}, {"child", "child"}, {"", "child"}, {"Adult", "child"}};
  for (auto& c : cases) {
    // Built as JSON and read back, so the value goes through json::text as a record's field does.
    // For "all" the text is {"p":"all"}.
    s.population = json::text(parsed((std::string(R"({"p":")") + c.pop + "\"}").c_str()), "p");
    // The match is exact: "Adult" with a capital falls back to "child", as the empty text does.
    EXPECT_STREQ(setPopulation(s), c.want) << c.pop;
  }
}

TEST(Records, ApprovalYearFromTheProductCode) {
  struct {
    const char* seq;
    // The first four characters are the year, accepted from 1900 to 2100 with both ends included.
    // 1899 and 2101 fall outside, "202" is too short, and a letter or a sign among the four is
    // refused. These give 9999, which is later than any accepted year.
    int year;
  } cases[] = {{"202105771", 2021}, {"195700012", 1957}, {"190000001", 1900}, {"210099999", 2100},
               {"189912345", 9999}, {"210112345", 9999}, {"A20105771", 9999}, {"20a1", 9999},
               {"202", 9999},       {"", 9999},          {"-20105771", 9999}};
  for (auto& c : cases) EXPECT_EQ(approvalYear(c.seq), c.year) << c.seq;
}

TEST(Records, ProductShownByDisplayElseName) {
  // With display never set the name is used; the earlier test covers a display that is set but
  // empty.
  Product p;
  p.name = "타이레놀정500밀리그램(아세트아미노펜)";
  EXPECT_EQ(productDisplayName(p), p.name);
  p.display = "타이레놀정 500";
  EXPECT_EQ(productDisplayName(p), "타이레놀정 500");
}

TEST(Records, DrugWithNoRegimensKeepsProductsAndInfusion) {
  auto doc = parsed(R"({"id": "inj_norepinephrine", "name_ko": "노르에피네프린", "regimens": [],
    "infusion_units": ["mcg/min", "mcg/kg/min"],
    "products": [{"name": "노르핀주", "item_seq": "199000001", "mg_per_ml": 1, "ampules": [{"ml": 4, "unit": "앰플"}]}]})");
  Drug d = readDrug(doc);
  // An empty list of regimens is a valid drug, so code that uses the first regimen must check for
  // one.
  EXPECT_TRUE(d.regimens.empty());
  ASSERT_EQ(d.products.size(), 1u);
  EXPECT_EQ(d.infusion_units.size(), 2u);
}

TEST(Records, SuppliesFileWithItsOwnReviewAndSources) {
  // The review and the sources stand beside the items and belong to the file as a whole. The 3 at
  // the end of the list is no record.
  auto doc = parsed(R"({"_schema": "supplies_v1", "_generated": "2026-01-02",
    "review": {"status": "draft", "date": "2026-01-02"}, "sources": ["S9"],
    "items": [{"id": "foley", "name": "폴리 카테터", "group": "비뇨", "aliases": ["foley"], "desc": "무엇에 · 어떻게", "sizes": ""}, 3]})");
  SuppliesFile f = readSuppliesFile(doc);
  EXPECT_EQ(f._schema, "supplies_v1");
  EXPECT_EQ(f.review.date, "2026-01-02");
  EXPECT_EQ(f.sources, Texts{"S9"});
  // Only the catheter is left once the 3 has been skipped.
  ASSERT_EQ(f.items.size(), 1u);
  // Sizes given as empty text read as absent, so there is no need to test for both.
  EXPECT_FALSE(f.items[0].sizes);
}
