// The sample label, dictionary, old-name and pill files load, and their references resolve.
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "lib/data/appdata.h"
#include "lib/dict/dict.h"
#include "lib/label/label.h"
#include "lib/dict/pills.h"

using namespace tivra;

namespace {
// Opens in binary mode so the bytes reach the parsers untranslated. A file that cannot be opened
// gives an empty string, not an error, so callers have to check the parsed result before they use
// it.
std::string readData(const std::string& name) {
  std::ifstream in(std::string(TIVRA_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

TEST(SampleLabelData, LabelProductsBelongToTheirDrugs) {
  auto drugsFile = readAppData({{"drugs", readData("drugs.json")}, {"sets", readData("sets.json")},
                                {"cards", readData("cards.json")}, {"sources", readData("sources.json")}});
  ASSERT_TRUE(drugsFile.ok()) << drugsFile.error;
  auto labels = Labels::fromText(readData("labels.json"));
  ASSERT_TRUE(labels);
  EXPECT_FALSE(labels->fetched.empty());
  size_t products = 0, tables = 0;
  for (auto& drug : drugsFile.data->drugs) {
    // Collected afresh for each drug, so a label product whose code belongs to a different drug
    // fails the lookup below.
    std::set<std::string> seqs;
    for (auto& p : drug.products) seqs.insert(p.item_seq);
    for (auto& lp : labels->products(drug.id)) {
      ++products;
      EXPECT_TRUE(seqs.count(std::string(lp.item_seq))) << drug.id << " label product " << lp.item_seq;
      // An unset reference is fine. A set one must give at least one block, because blocks()
      // returns an empty list both for a key the store lacks and for a text that is not JSON.
      for (auto key : {lp.ee, lp.ud, lp.nb})
        if (key) EXPECT_FALSE(labels->blocks(key).empty()) << lp.item_seq << " text " << *key;
      if (lp.ud_from) EXPECT_FALSE(lp.nb) << lp.item_seq;
      // An unset ud gives an empty list, so no guard is needed; each block of type "table" adds 1.
      for (auto& b : labels->blocks(lp.ud)) tables += b.t == "table";
    }
  }
  // The loops above expect nothing when the label file holds no products, so these lower bounds
  // keep the test from passing on empty data.
  EXPECT_GE(products, 10u);
  EXPECT_GE(tables, 4u);
}

TEST(SampleLabelData, DictionaryAndOldNamesResolve) {
  auto d = dictFromTexts(readData("dict.json"), readData("brands_extra.json"));
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->extra);
  Dict dict(d->file);
  // One set spans all entries, so a code listed by two different entries fails as well as one
  // repeated within an entry. It holds views, so the loaded dictionary has to outlive it.
  std::set<std::string_view> seqs;
  for (auto& e : dict.file().entries) {
    for (auto& row : e.products) {
      EXPECT_TRUE(seqs.insert(row.seq).second) << "product listed twice: " << row.seq;
      // The cast keeps the comparison signed: a negative textIdx passes, where a comparison with
      // size_t would turn it into a huge number.
      EXPECT_LT(row.textIdx, static_cast<long long>(e.texts.size())) << row.seq;
    }
    for (auto& t : e.texts) {
      // Compares addresses: the lookup has to lead back to this very entry, not to an equal one.
      EXPECT_EQ(dict.entryOfSeq(t.from), &e) << e.id << " text from " << t.from;
      for (auto key : {t.ee, t.ud, t.sp})
        if (key) EXPECT_TRUE(d->file->texts->has(*key)) << e.id << " key " << *key;
    }
  }
  size_t unresolved = 0;
  // Only targets with the five-character prefix "dict:" are looked up, by the id that follows it;
  // a null result adds 1 to the count.
  for (auto& o : d->extra->old_names)
    if (o.target.substr(0, 5) == "dict:") unresolved += dict.get(o.target.substr(5)) == nullptr;
  EXPECT_EQ(unresolved, 1u);  // one record points nowhere on purpose: the controller drops it
}

TEST(SampleLabelData, PillFileLoads) {
  auto pills = readPillFile(std::make_shared<const std::string>(readData("pills.json")));
  ASSERT_TRUE(pills);
  EXPECT_GE(pills->rows.size(), 8u);
  EXPECT_FALSE(searchPills(&*pills, {"DW 5", {}, {}, {}}).empty());
}
