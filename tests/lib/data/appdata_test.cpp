/*
 * Exercises the loading of the app's data from text: readAppData takes a map from file key to file
 * text, readAppDataBundle takes one JSON object holding the members together, and both return a
 * result with either data or an error. The core lists become records, while most optional members
 * stay as checked JSON text. The tests start from the map made by minimal(), change or remove one
 * or more keys, and look at the result or at the summary from appDataCountsJson. The table behind
 * dataFiles() says which keys are required and in which step they load.
 */
#include "lib/data/appdata.h"

#include <gtest/gtest.h>

#include "lib/data/json.h"

using namespace tivra;

namespace {
using Files = std::map<std::string, std::string>;

// The smallest input that loads: the four required keys and nothing optional. Each call builds a
// fresh map, so a test may edit it freely. CountsPerMember relies on the contents here (one drug
// with one regimen and two products, one card with one weight dose), so a change to these texts
// must be matched there.
Files minimal() {
  return {
      {"drugs", R"({"_schema": "x", "_updated": "2026-01-01", "drugs": [{"id": "acetaminophen", "regimens": [{"id": "a"}], "products": [{}, {}]}]})"},
      {"sets", R"({"sets": [{"id": "pc_fever", "items": [{"drug": "acetaminophen"}]}]})"},
      {"cards", R"({"cards": [{"id": "c1", "number": "1", "weight_doses": [{"per_kg": 0.01}]}]})"},
      {"sources", R"([{"id": "S1", "title": "t", "url": ""}])"},
  };
}
}  // namespace

TEST(AppData, ReadsTheCoreFilesAndKeepsOtherMembersAsText) {
  Files f = minimal();
  f["labels"] = R"({"texts": {}, "drugs": {}})";
  // This file wraps its list in an object. Only the list under "terms" is kept, so the expected
  // text further down has no "_schema" and no outer braces.
  f["terms"] = R"({"_schema": "t", "terms": [{"w": "열"}, {"w": "기침"}]})";
  f["no_typo"] = R"([["a", "b"]])";
  f["integrity"] = R"({"patterns": []})";
  f["supplies"] = R"({"_schema": "supplies_v1", "items": [{"id": "s1"}]})";
  f["v2"] = R"({"sheets": []})";
  auto r = readAppData(f);
  ASSERT_TRUE(r.ok()) << r.error;
  const AppData& d = *r.data;
  ASSERT_EQ(d.drugs.size(), 1u);
  EXPECT_EQ(d.drugs[0].products.size(), 2u);
  EXPECT_EQ(d.sets.size(), 1u);
  EXPECT_EQ(d.cards.size(), 1u);
  EXPECT_EQ(d.sources.size(), 1u);
  // Compared byte for byte, spaces included, so parsing the text and writing it out again in
  // another layout would fail here.
  EXPECT_EQ(d.labels, f["labels"]);
  EXPECT_EQ(d.terms, R"([{"w": "열"}, {"w": "기침"}])");
  EXPECT_EQ(d.no_typo, f["no_typo"]);
  EXPECT_EQ(d.integrity, f["integrity"]);
  EXPECT_EQ(d.v2, f["v2"]);
  // Supplies are read into a record, unlike the text members around them. The ASSERT stops the
  // test before the dereference below if the member is unset.
  ASSERT_TRUE(d.supplies);
  EXPECT_EQ(d.supplies->items.size(), 1u);
  EXPECT_FALSE(d.recall);
  EXPECT_FALSE(d.formulary);
  EXPECT_FALSE(d.labelsPartial);
  EXPECT_FALSE(d._updated);  // the separate files never set it
  // Handing the texts over gives the same bundle.
  auto moved = readAppData(Files(f));
  ASSERT_TRUE(moved.ok());
  // The counts cover the bundle as a whole but not the content of the text members, so one of
  // those is compared directly as well.
  EXPECT_EQ(appDataCountsJson(*moved.data), appDataCountsJson(d));
  EXPECT_EQ(moved.data->labels, d.labels);
}

// Each required file, missing or broken, fails start-up with an error naming the file.
TEST(AppData, RequiredFileFailuresNameTheFile) {
  // The error column is the start of the expected message, not always the whole of it: where it
  // ends in ": " the parser's own wording follows and is left open.
  struct {
    const char* key;
    const char* text;  // nullptr: the file was not found
    const char* error;
  } cases[] = {
      {"drugs", nullptr, "data/drugs.json: missing"},
      {"sets", nullptr, "data/sets.json: missing"},
      {"cards", nullptr, "data/cards.json: missing"},
      {"sources", nullptr, "data/sources.json: missing"},
      {"drugs", "", "data/drugs.json: "},
      {"drugs", "{\"drugs\": [", "data/drugs.json: "},
      {"drugs", "<html>404</html>", "data/drugs.json: "},
      {"drugs", "{}", "data/drugs.json: no \"drugs\" list"},
      {"drugs", "{\"drugs\": null}", "data/drugs.json: no \"drugs\" list"},
      {"drugs", "{\"drugs\": {}}", "data/drugs.json: no \"drugs\" list"},
      {"drugs", "[]", "data/drugs.json: no \"drugs\" list"},
      {"sets", "{\"sets\": \"x\"}", "data/sets.json: no \"sets\" list"},
      {"cards", "null", "data/cards.json: no \"cards\" list"},
      {"sources", "{\"sources\": []}", "data/sources.json: not a list"},
      {"sources", "{\"id\": 1} trailing", "data/sources.json: "},
  };
  for (auto& c : cases) {
    Files f = minimal();
    // A null text removes the key, while "" leaves a file that is there but empty. The two differ:
    // the first reports "missing", the second a parse error.
    if (c.text) f[c.key] = c.text;
    else f.erase(c.key);
    auto r = readAppData(f);
    EXPECT_FALSE(r.ok()) << c.key << " " << (c.text ? c.text : "(missing)");
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means
    // that the error starts with the expected text.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    EXPECT_GT(r.error.size(), std::string(c.error).size() - 1) << r.error;
  }
}

// Optional files that are broken leave their member null; nothing else changes.
TEST(AppData, MalformedOptionalFilesAreNull) {
  // "null" is the one well-formed text here. For an optional file it means the same as having no
  // file.
  const char* broken[] = {"", "{", "not json", "null", "{\"a\": 1,}", "[1, 2", "\"unterminated"};
  // Driven by the file table, so an optional file added later is covered without touching this
  // test. With 21 files, 4 of them required, the 7 texts make 17 * 7 = 119 loads.
  for (auto& file : dataFiles()) {
    if (file.required) continue;
    for (const char* text : broken) {
      Files f = minimal();
      f[file.key] = text;
      auto r = readAppData(f);
      ASSERT_TRUE(r.ok()) << file.key << ": " << r.error;
      // An unset member is null in the counts and a kept one is not, so a broken text that slipped
      // through would differ from the counts of the minimal bundle.
      EXPECT_EQ(appDataCountsJson(*r.data), appDataCountsJson(*readAppData(minimal()).data))
          << file.key << " <- '" << text << "'";
    }
  }
  // Well-formed but the wrong shape: terms without a list is the empty list; supplies not a record is null.
  Files f = minimal();
  // Valid JSON, but the value under "terms" is an object where a list is expected.
  f["terms"] = R"({"terms": {"w": 1}})";
  f["supplies"] = R"([{"id": "s1"}])";
  auto r = readAppData(f);
  ASSERT_TRUE(r.ok());
  // Neither wrong shape fails the load; each only leaves its own member unset.
  EXPECT_FALSE(r.data->terms);
  EXPECT_FALSE(r.data->supplies);
}

TEST(AppData, RecordListsSkipNonRecordsAndKeepEmptyLists) {
  Files f = minimal();
  // Of the five items only the last is an object. The empty list is dropped like the number and
  // the string.
  f["drugs"] = R"({"drugs": [null, 1, "x", [], {"id": "d"}]})";
  f["sets"] = R"({"sets": []})";
  // A null list and a list holding only null both end up empty, and the card itself is kept.
  f["cards"] = R"({"cards": [{"id": "c", "weight_doses": null, "primary": [null]}]})";
  f["sources"] = R"([])";
  auto r = readAppData(f);
  // Empty "sets" and "sources" lists satisfy the required files. Only a missing list or a value of
  // another type is an error.
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.data->drugs.size(), 1u);
  EXPECT_EQ(r.data->drugs[0].id, "d");
  EXPECT_TRUE(r.data->sets.empty());
  ASSERT_EQ(r.data->cards.size(), 1u);
  EXPECT_TRUE(r.data->cards[0].weight_doses.empty());
  EXPECT_TRUE(r.data->cards[0].primary.empty());
  EXPECT_TRUE(r.data->sources.empty());
}

TEST(AppData, FileTableInLoadingOrder) {
  auto& files = dataFiles();
  ASSERT_EQ(files.size(), 21u);
  int required = 0, first = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    // The flag adds 0 or 1, so the sum is the number of required files. The next line counts the
    // files of step 1 in the same way.
    required += files[i].required;
    first += files[i].step == 1;
    // Steps may repeat but never go down from one entry to the next. The first entry has no
    // predecessor to compare with.
    if (i) EXPECT_LE(files[i - 1].step, files[i].step);
  }
  EXPECT_EQ(required, 4);
  EXPECT_EQ(first, 10);
  // The path can't be worked out from the key: "no_typo" is stored as noTypo.json and "integrity"
  // as integrity_patterns.json, so the table has to be asked.
  EXPECT_STREQ(dataFile("no_typo")->path, "data/noTypo.json");
  EXPECT_STREQ(dataFile("integrity")->path, "data/integrity_patterns.json");
  EXPECT_EQ(dataFile("v2")->step, 12);
  // An unknown key gives a null pointer, which callers must check before they use the entry.
  EXPECT_EQ(dataFile("dict"), nullptr);
}

TEST(AppData, BundleObjectCarriesEveryMember) {
  // In a bundle "terms" is the list itself, without the wrapping object of the separate file. The
  // true passed at the end is what labelsPartial reports below.
  auto r = readAppDataBundle(R"({
    "_updated": "2026-02-03", "drugs": [{"id": "d"}], "sets": [], "cards": [], "sources": [{"id": "S1"}],
    "terms": [{"w": "열"}], "labels": {"texts": {"a": "b"}}, "recall": null, "dur": [],
    "supplies": {"items": [{"id": "x"}]}, "formulary": null
  })", true);
  ASSERT_TRUE(r.ok()) << r.error;
  const AppData& d = *r.data;
  EXPECT_EQ(d.drugs.size(), 1u);
  EXPECT_EQ(d.sources.size(), 1u);
  EXPECT_EQ(d.terms, R"([{"w": "열"}])");
  EXPECT_EQ(d.labels, R"({"texts": {"a": "b"}})");
  // A member that is null counts as absent, whereas the empty list of "dur" below is a value and
  // keeps its text "[]".
  EXPECT_FALSE(d.recall);
  EXPECT_EQ(d.dur, "[]");
  ASSERT_TRUE(d.supplies);
  EXPECT_EQ(d.supplies->items.size(), 1u);
  EXPECT_TRUE(d.labelsPartial);
  EXPECT_EQ(d._updated, "2026-02-03");
  // Without the second argument the flag stays false.
  EXPECT_FALSE(readAppDataBundle(R"({"drugs": [], "sets": [], "cards": [], "sources": []})").data->labelsPartial);
}

TEST(AppData, BundleFailures) {
  // Errors here start with "data bundle: " because there is no separate file to name. A null
  // "sources" is refused, though a null optional member is accepted.
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "data bundle: "},
      {"[1]", "data bundle: not an object"},
      {R"({"sets": [], "cards": [], "sources": []})", "data bundle: no \"drugs\" list"},
      {R"({"drugs": [], "sets": {}, "cards": [], "sources": []})", "data bundle: no \"sets\" list"},
      {R"({"drugs": [], "sets": [], "cards": [], "sources": null})", "data bundle: no \"sources\" list"},
  };
  for (auto& c : cases) {
    auto r = readAppDataBundle(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
  }
}

TEST(AppData, CountsPerMember) {
  Files f = minimal();
  // Two characters of text with no members inside, which tells a count of text length from a count
  // of members.
  f["renal"] = "{}";
  auto r = readAppData(f);
  ASSERT_TRUE(r.ok());
  rapidjson::Document doc;
  ASSERT_TRUE(json::parse(appDataCountsJson(*r.data), doc));
  EXPECT_EQ(json::num(doc, "drugs"), 1);
  EXPECT_EQ(json::num(doc, "regimens"), 1);
  EXPECT_EQ(json::num(doc, "products"), 2);
  EXPECT_EQ(json::num(doc, "weight_doses"), 1);
  // 2 is the length of the text "{}"; counting its members would give 0.
  EXPECT_EQ(json::num(doc, "renal"), 2);
  // An absent member is written as null rather than 0 or left out. RapidJSON's operator[] needs
  // the name to exist, so these lines also rely on the name being there.
  EXPECT_TRUE(doc["labels"].IsNull());
  EXPECT_TRUE(doc["supplies"].IsNull());
  EXPECT_FALSE(doc["labelsPartial"].GetBool());
}

// Deeply nested input never crashes: a required file reads (its list items are not records), optional
// files and bundle members are kept as checked text.
TEST(AppData, DeepNestingNeverCrashes) {
  // One million levels, two million bytes. Code that called itself once per level would run out of
  // stack long before the middle.
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  Files f = minimal();
  f["drugs"] = "{\"drugs\":" + deep + "}";
  f["renal"] = deep;
  f["terms"] = "{\"terms\":" + deep + "}";
  auto r = readAppData(f);
  ASSERT_TRUE(r.ok()) << r.error;
  // The outermost bracket is the drug list and its single item is another list, not a record, so
  // nothing is read from it.
  EXPECT_TRUE(r.data->drugs.empty());
  EXPECT_EQ(r.data->renal->size(), deep.size());
  EXPECT_EQ(r.data->terms, deep);

  f = minimal();
  f["sets"] = std::string(1000000, '[');  // never closed
  // Closing brackets never come, so this must end as an ordinary parse error that names the file.
  EXPECT_EQ(readAppData(f).error.rfind("data/sets.json: ", 0), 0u);

  auto b = readAppDataBundle(R"({"drugs": [], "sets": [], "cards": [], "sources": [], "dur": )" + deep +
                             R"(, "renal": [[[1]]]})");
  ASSERT_TRUE(b.ok()) << b.error;
  EXPECT_EQ(b.data->dur, deep);
  EXPECT_EQ(b.data->renal, "[[[1]]]");
}

// Member names are read as JSON.parse reads them: escapes decoded, a repeated name keeps its last value.
TEST(AppData, BundleMemberNamesAsJsonParseReadsThem) {
  auto r = readAppDataBundle(R"({"drugs": [{"id": "a"}], "dr\u0075gs": [{"id": "b"}, {"id": "c"}], "sets": [],
    "cards": [], "sources": [], "renal": {"x": 1}, "renal": null, "_updated": "", "labelsPartial": 1})");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.data->drugs.size(), 2u);
  EXPECT_EQ(r.data->drugs[0].id, "b");
  EXPECT_FALSE(r.data->renal);
  // An empty "_updated" counts as absent.
  EXPECT_FALSE(r.data->_updated);
  EXPECT_FALSE(r.data->labelsPartial);
}
