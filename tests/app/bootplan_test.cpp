// Start-up decisions: data source order, the file steps, late file addresses, deep-linked queries.
#include "app/bootplan.h"

#include <gtest/gtest.h>

namespace tivra::boot {
namespace {

// A page served over https with no other fact set. Each test starts here and adds just the facts
// it is about, so the defaults stand for "nothing embedded, no metas".
PageFacts web() {
  PageFacts f;
  f.protocol = "https:";
  return f;
}

TEST(BootPlan, DataSourceOrder) {
  struct Case {
    const char* name;
    PageFacts facts;
    Source want;
  };
  // Starts with three sources present at once; each following copy takes away the one that won
  // before, so the cases prove the ranking and not just that each source works alone.
  PageFacts all = web();
  all.inlineData = all.inlineGz = true;
  all.coreUrl = "./core.json";
  PageFacts gzCore = all;
  gzCore.inlineData = false;
  PageFacts core = gzCore;
  core.inlineGz = false;
  // The address is present but empty, which must count the same as no core file.
  PageFacts emptyCore = core;
  emptyCore.coreUrl = "";
  // The file: protocol rules out the core file alone; data already inside the page still wins, as
  // localInline shows.
  PageFacts localCore = core;
  localCore.protocol = "file:";
  PageFacts localInline = all;
  localInline.protocol = "file:";
  const Case cases[] = {
      {"inline wins", all, Source::Inline},
      {"gzip before core", gzCore, Source::InlineGz},
      {"core file", core, Source::CoreFile},
      {"empty core meta", emptyCore, Source::Files},
      {"local file skips core", localCore, Source::Files},
      {"local file keeps inline", localInline, Source::Inline},
      {"nothing", web(), Source::Files},
  };
  for (const Case& c : cases) EXPECT_EQ(plan(c.facts).source, c.want) << c.name;
}

TEST(BootPlan, CoreFileSize) {
  // Spaces around the number are accepted. Empty, non-numeric, negative, infinite or absent sizes
  // all become 0, while the address is kept with its query.
  const std::pair<std::optional<std::string>, double> cases[] = {
      {"1048576", 1048576}, {" 2048 ", 2048}, {"", 0}, {"abc", 0}, {"-5", 0}, {"Infinity", 0}, {std::nullopt, 0}};
  for (const auto& [size, want] : cases) {
    PageFacts f = web();
    f.coreUrl = "./core.json?v=1";
    f.coreSize = size;
    Plan p = plan(f);
    EXPECT_EQ(p.coreUrl, "./core.json?v=1");
    EXPECT_EQ(p.coreSize, want) << size.value_or("(none)");
  }
}

TEST(BootPlan, FilesLoadTenTogetherThenElevenOneAtATime) {
  Plan p = plan(web());
  // One group of ten plus eleven single files makes 12 steps.
  ASSERT_EQ(p.steps.size(), 12u);
  ASSERT_EQ(p.steps[0].size(), 10u);
  std::vector<std::string> required;
  for (auto* f : p.steps[0])
    if (f->required) required.push_back(f->key);
  // The vectors are compared in order, so moving a required file within the first step also fails
  // here.
  EXPECT_EQ(required, (std::vector<std::string>{"drugs", "sets", "cards", "sources"}));
  const char* later[] = {"lactation", "peds", "peds_abx", "supplies", "who_wfh", "kr_supply",
                         "query_rules", "no_typo", "integrity", "purposes", "v2"};
  for (size_t i = 0; i < 11; ++i) {
    ASSERT_EQ(p.steps[i + 1].size(), 1u);
    EXPECT_EQ(std::string(p.steps[i + 1][0]->key), later[i]);
    EXPECT_FALSE(p.steps[i + 1][0]->required);
  }
  // Addresses are relative to the page.
  EXPECT_NE(write(p).find("\"path\":\"./data/sets.json\""), std::string::npos);
  // The file name can differ from the key: no_typo is read from noTypo.json.
  EXPECT_NE(write(p).find("\"path\":\"./data/noTypo.json\""), std::string::npos);
}

TEST(BootPlan, LateFileAddresses) {
  PageFacts meta = web();
  meta.dictMeta = "./dict.json?v=0123456789";
  Plan p = plan(meta);
  EXPECT_EQ(p.dictUrl, "./dict.json?v=0123456789");
  // The second address is made from the dictionary's by swapping the file name, so the ?v= part
  // carries over.
  EXPECT_EQ(p.oldNamesUrl, "./brands_extra.json?v=0123456789");

  Plan plain = plan(web());
  EXPECT_EQ(plain.dictUrl, "./dict.json");
  EXPECT_EQ(plain.oldNamesUrl, "./brands_extra.json");

  PageFacts empty = web();
  empty.dictMeta = "";
  EXPECT_EQ(plan(empty).dictUrl, "./dict.json");

  // Only the first "dict.json" is replaced.
  PageFacts twice = web();
  twice.dictMeta = "/dict.json/dict.json";
  EXPECT_EQ(plan(twice).oldNamesUrl, "/brands_extra.json/dict.json");

  // A page opened from a local file schedules neither the dictionary nor the label texts.
  PageFacts local = meta;
  // The copy still holds a dictionary address, so the empty results below come from the protocol
  // and not from a missing meta.
  local.protocol = "file:";
  local.labelsMeta = "./labels.1.json";
  Plan l = plan(local);
  EXPECT_FALSE(l.dictUrl);
  EXPECT_FALSE(l.oldNamesUrl);
  EXPECT_TRUE(l.labelUrls.empty());
}

TEST(BootPlan, LabelParts) {
  PageFacts f = web();
  // Unlike the dictionary, label texts have no default address: an absent or empty meta gives an
  // empty list.
  EXPECT_TRUE(plan(f).labelUrls.empty());
  f.labelsMeta = "./labels.1.json ./labels.2.json";
  EXPECT_EQ(plan(f).labelUrls, (std::vector<std::string>{"./labels.1.json", "./labels.2.json"}));
  f.labelsMeta = "";
  EXPECT_TRUE(plan(f).labelUrls.empty());
}

TEST(BootPlan, DeepLinkedQuery) {
  // The name must be exactly q, at the start or right after "&", and followed by "=". So "#a=q=1"
  // fails because q sits in a value, while "#faq=1&q=" passes with an empty value.
  const std::pair<const char*, bool> cases[] = {
      {"#q=%ED%83%80", true}, {"q=abc", true}, {"#x=1&q=2", true}, {"#faq=1", false},
      {"#x&faq=2", false},    {"", false},     {"#", false},       {"#qq=1", false},
      {"#a=q=1", false},      {"#faq=1&q=", true},
  };
  for (const auto& [hash, want] : cases) {
    EXPECT_EQ(hasQueryParam(hash), want) << hash;
    PageFacts f = web();
    f.hash = hash;
    EXPECT_EQ(plan(f).deepQuery, want) << hash;
  }
}

TEST(BootPlan, ReadsFactsTolerantly) {
  rapidjson::Document d;
  // Values of the wrong type are read as unset instead of failing: the number 5 and null both
  // leave their addresses empty.
  d.Parse(R"({"protocol":"http:","inlineData":1,"inlineGz":true,"coreUrl":null,"dictMeta":5,"hash":"#q=1"})");
  PageFacts f = readFacts(d);
  EXPECT_EQ(f.protocol, "http:");
  EXPECT_FALSE(f.inlineData);  // only exactly true counts
  EXPECT_TRUE(f.inlineGz);
  EXPECT_FALSE(f.coreUrl);
  EXPECT_FALSE(f.dictMeta);
  EXPECT_EQ(f.hash, "#q=1");
}

}  // namespace
}  // namespace tivra::boot
