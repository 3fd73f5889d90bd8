// The web site's data files: the core file reads as the same bundle as the separate files, its label
// file cut to the dosage texts (whose dose tables are the whole file's); the parts together read as
// the whole label file; missing and malformed files as the page's loading treats them.
#include "lib/data/web_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "../../sample_files.h"
#include "lib/data/appdata.h"
#include "lib/data/data_check.h"
#include "lib/label/label.h"
#include "lib/label/label_build.h"

using namespace tivra;

namespace {

std::string blocksText(const std::vector<Block>& blocks) {
  std::string out;
  for (const Block& b : blocks) {
    out += b.t + ":" + b.text;
    for (auto& row : b.rows)
      for (auto& cell : row) out += "|" + cell;
    out += "\n";
  }
  return out;
}

// Every member's counts, the labels apart.
std::string countsWithoutLabels(AppData d) {
  d.labels.reset();
  d.labelsPartial = false;
  return appDataCountsJson(d);
}

std::shared_ptr<const Labels> fromParts(const std::vector<std::string>& parts) {
  std::vector<std::shared_ptr<const std::string>> p;
  for (const std::string& s : parts) p.push_back(std::make_shared<const std::string>(s));
  return LabelsBuild(std::move(p)).finish();
}

std::map<std::string, std::string> minimalFiles() {
  return {{"drugs", R"({"drugs":[]})"}, {"sets", R"({"sets":[]})"}, {"cards", R"({"cards":[]})"}, {"sources", "[]"}};
}

}  // namespace

TEST(WebFiles, TheCoreFileIsTheBundleAndThePartsTheWholeLabelFile) {
  auto files = tivra::testing::sampleFiles();
  WebFiles w = webFiles(files);
  ASSERT_TRUE(w.ok()) << w.error;
  // the bundle keeps each file's value without the whitespace after it
  for (auto& [key, text] : files)
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  AppDataResult separate = readAppData(files), core = readAppDataBundle(w.core, true);
  ASSERT_TRUE(separate.ok() && core.ok()) << core.error;
  EXPECT_TRUE(core.data->labelsPartial);
  // read from a text handed over, the largest member keeping its buffer: the same bundle
  AppDataResult taken = readAppDataBundle(std::string(w.core), true);
  ASSERT_TRUE(taken.ok()) << taken.error;
  EXPECT_EQ(appDataCountsJson(*taken.data), appDataCountsJson(*core.data));
  EXPECT_EQ(taken.data->labels, core.data->labels);
  EXPECT_EQ(taken.data->v2, core.data->v2);
  EXPECT_EQ(countsWithoutLabels(*core.data), countsWithoutLabels(*separate.data));
  ASSERT_TRUE(core.data->labels && separate.data->labels);
  EXPECT_LT(core.data->labels->size(), separate.data->labels->size());

  auto whole = Labels::fromText(*separate.data->labels);
  auto partial = Labels::fromText(*core.data->labels);
  ASSERT_EQ(w.labelParts.size(), 2u);
  auto merged = fromParts(w.labelParts);
  ASSERT_TRUE(whole && partial && merged);
  EXPECT_LT(partial->textCount(), whole->textCount());
  EXPECT_EQ(merged->textCount(), whole->textCount());
  EXPECT_EQ(merged->fetched, whole->fetched);
  EXPECT_EQ(partial->fetched, whole->fetched);
  EXPECT_EQ(merged->source, whole->source);
  size_t products = 0, dosage = 0;
  for (const Drug& drug : separate.data->drugs) {
    const auto& all = whole->products(drug.id);
    ASSERT_EQ(partial->products(drug.id).size(), all.size()) << drug.id;
    ASSERT_EQ(merged->products(drug.id).size(), all.size()) << drug.id;
    for (size_t i = 0; i < all.size(); ++i) {
      const LabelProduct& p = all[i];
      SCOPED_TRACE(std::string(p.item_seq));
      ++products;
      // the dose tables and the age limits are read from the dosage text: the same in all three
      std::string ud = blocksText(whole->blocks(p.ud));
      if (!ud.empty()) ++dosage;
      EXPECT_EQ(blocksText(partial->blocks(partial->products(drug.id)[i].ud)), ud);
      const LabelProduct& m = merged->products(drug.id)[i];
      EXPECT_EQ(m.item_seq, p.item_seq);
      EXPECT_EQ(blocksText(merged->blocks(m.ud)), ud);
      EXPECT_EQ(blocksText(merged->blocks(m.ee)), blocksText(whole->blocks(p.ee)));
      EXPECT_EQ(blocksText(merged->blocks(m.nb)), blocksText(whole->blocks(p.nb)));
    }
  }
  EXPECT_GT(products, 10u);
  EXPECT_GT(dosage, 5u);
  // the first part carries the metadata and the drugs; the second only texts
  std::vector<JsonMember> first, second;
  ASSERT_TRUE(jsonObjectMembers(w.labelParts[0], first) && jsonObjectMembers(w.labelParts[1], second));
  EXPECT_EQ(first.size(), 4u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].key, "texts");
}

TEST(WebFiles, MissingAndMalformedFiles) {
  struct Case {
    const char* key;
    const char* text;  // nullptr: the file is missing
    const char* error;  // "" when it builds
  } cases[] = {
      {"drugs", nullptr, "data/drugs.json: missing"},
      {"sets", "{\"sets\":[", "data/sets.json: not JSON"},
      {"cards", R"({"cards":{}})", "data/cards.json: no \"cards\" list"},
      {"sources", "null", "data/sources.json: not JSON"},
      {"sources", R"({"sources":[]})", "data/sources.json: not a list"},
      {"sources", "\n [ ]\n", ""},
      {"drugs", "\xEF\xBB\xBF{\"drugs\":[]}", ""},       // a byte-order mark is dropped
      {"renal", "{\"renal\":", ""},                       // an optional file that is malformed is left out
      {"terms", R"({"terms":{}})", ""},                   // as is one without its list
      {"labels", R"({"texts":{"a":"[]"}})", ""},          // a label file without drugs: no label files
      {"labels", R"({"drugs":{},"texts":[]})", ""},       // nor with a store that is no object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + (c.text ? c.text : "-"));
    auto files = minimalFiles();
    if (c.text) files[c.key] = c.text;
    else files.erase(c.key);
    WebFiles w = webFiles(files);
    EXPECT_EQ(w.error, c.error);
    if (*c.error) continue;
    EXPECT_TRUE(w.labelParts.empty());
    AppDataResult r = readAppDataBundle(w.core, true);
    ASSERT_TRUE(r.ok()) << r.error << " " << w.core;
    EXPECT_FALSE(r.data->renal || r.data->terms || r.data->labels);
  }
}

TEST(WebFiles, TheStoreIsCutBetweenTextsIntoPartsOfAboutEqualSize) {
  std::string store;
  for (int i = 0; i < 10; ++i) store += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\":\"" + std::string(100, 'x') + "\"";
  auto files = minimalFiles();
  files["labels"] = R"({"_fetched":"2026-01-02","drugs":{"d":{"products":[{"item_seq":"1","ud":"k3"}]}},"texts":{)" + store + "}}";
  struct Case {
    size_t asked, made;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {10, 10}, {20, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    WebFiles w = webFiles(files, c.asked);
    ASSERT_EQ(w.labelParts.size(), c.made);
    size_t texts = 0, largest = 0, smallest = SIZE_MAX;
    for (size_t i = 0; i < w.labelParts.size(); ++i) {
      std::vector<JsonMember> top, store;
      ASSERT_TRUE(jsonObjectMembers(w.labelParts[i], top));
      EXPECT_EQ(top.size(), i ? 1u : 3u);
      ASSERT_TRUE(jsonObjectMembers(top.back().value, store));
      texts += store.size();
      largest = std::max(largest, store.size());
      smallest = std::min(smallest, store.size());
    }
    EXPECT_EQ(texts, 10u);
    EXPECT_LE(largest - smallest, 1u);
    auto merged = fromParts(w.labelParts);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->textCount(), 10u);
  }
  // the core file keeps the dosage text only
  AppDataResult r = readAppDataBundle(webFiles(files).core, true);
  ASSERT_TRUE(r.ok()) << r.error;
  auto partial = Labels::fromText(*r.data->labels);
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->textCount(), 1u);
  EXPECT_EQ(partial->fetched, "2026-01-02");
}
