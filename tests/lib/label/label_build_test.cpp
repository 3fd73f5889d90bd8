// The label file read a slice at a time: the same Labels as reading it at once, whatever the slice
// size; the date known early; a member named twice counts at its first place; a text that the tree
// reader refuses (an unpaired high surrogate escape) reads as no label file.
#include "lib/label/label_build.h"

#include <gtest/gtest.h>

#include <functional>

#include "lib/data/data_check.h"

using namespace tivra;

namespace {

const char* kFile = R"J({"_source":"s\u0041","_fetched":"2025-01-02","_fetched":"later",
  "texts":{"k1":"[{\"t\":\"p\",\"text\":\"one\"}]","k1":"[{\"t\":\"p\",\"text\":\"dup\"}]","k2":5,
           "k3":"[{\"t\":\"table\",\"rows\":[[\"체중\",\"1회\"],[\"10~14\",\"5 mL\"]]}]"},
  "texts":{"k9":"[]"},
  "drugs":{"a":{"products":[{"item_seq":"1","name":"가정","ud":"k1","list_only":true},{"item_seq":"1","name":"가2"},7,
                            {"name":"noseq","url_mfds":"u","ud":"k3"}]},
           "b":[1],"c\u0041":{"products":[{"item_seq":"9","name":"C","n":1e999}]},
           "e":{"products":[{"item_seq":"2","name":"E2"},{"item_seq":"3\u0034","name":"E34"}]},
           "a":{"products":[{"item_seq":"2","name":"가3","nb":"k2"}]},"d":{"products":{}},
           "f":{"products":[{"item_seq":"34","name":"F34"},{"item\u005fseq":"77","name":"F77"}]}},
  "drugs":{"x":{"products":[{"item_seq":"5"}]}}})J";

// Everything a screen reads of the labels, as one text.
std::string dump(const Labels& l) {
  std::string out = l.fetched + "|" + l.source + "|" + std::to_string(l.textCount()) + "\n";
  for (const char* id : {"a", "b", "cA", "c\\u0041", "d", "e", "f", "x"}) {
    out += std::string(id) + ":";
    for (const LabelProduct& p : l.products(id)) {
      out += std::string(p.item_seq) + "/" + std::string(p.name) + "/" + std::string(p.ud.value_or("-")) + "/" +
             std::string(p.nb.value_or("-")) + "/" + (p.list_only ? "1" : "0") + "/" + p.url_mfds + "/";
      const LabelProduct* bySeq = l.bySeqId(p.item_seq);
      out += bySeq ? std::string(bySeq->name) : "none";
      for (const Block& b : l.blocks(p.ud)) out += "/" + b.t + ":" + b.text + ":" + std::to_string(b.rows.size());
      out += ";";
    }
    out += "\n";
  }
  for (const char* seq : {"1", "2", "34", "3\\u0034", "77", "9", "none", ""}) {
    const LabelProduct* p = l.bySeqId(seq);
    out += std::string(seq) + "=" + (p ? std::string(p->name) : "-") + " ";
  }
  const LabelProduct* byName = l.byName("a", "가 3");
  return out + (byName ? std::string(byName->name) : "-");
}

}  // namespace

TEST(LabelsBuild, SlicesGiveTheSameLabelsAsOneReading) {
  auto once = Labels::fromText(std::string(kFile));
  ASSERT_TRUE(once);
  EXPECT_EQ(once->fetched, "2025-01-02");  // the first of two
  EXPECT_EQ(once->source, "sA");
  EXPECT_EQ(once->textCount(), 2u);  // the first "texts" only: k1 once, k3; k2 is no text
  EXPECT_EQ(once->products("a").size(), 4u);  // both "a" records, in file order
  EXPECT_EQ(once->products("cA").size(), 1u);
  EXPECT_TRUE(once->products("x").empty());   // the second "drugs" is not read
  EXPECT_EQ(once->bySeqId("1")->name, "가정");
  EXPECT_EQ(once->blocks(once->products("a")[0].ud)[0].text, "one");
  const std::string expected = dump(*once);
  for (size_t slice : {1, 7, 64, 1000}) {
    LabelsBuild b(std::make_shared<const std::string>(kFile));
    int steps = 0;
    while (!b.step(slice)) ++steps;
    EXPECT_GT(steps, slice < 100 ? 10 : 1) << slice;
    auto sliced = b.finish();
    ASSERT_TRUE(sliced) << slice;
    EXPECT_EQ(dump(*sliced), expected) << slice;
  }
}

TEST(LabelsBuild, DateIsKnownBeforeTheTextsAreRead) {
  std::string file = std::string(R"({"_fetched":"2025-01-02","texts":{"k":")") + std::string(1 << 20, 'x') + "\"}}";
  LabelsBuild b(std::make_shared<const std::string>(file));
  EXPECT_EQ(b.fetched(), std::optional<std::string>("2025-01-02"));
  auto labels = b.finish();
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->fetched, "2025-01-02");

  // no date member: known at the end, empty; the date after the drugs is still found
  EXPECT_EQ(LabelsBuild(std::make_shared<const std::string>(R"({"drugs":{}})")).fetched(), std::optional<std::string>(""));
  EXPECT_EQ(LabelsBuild(std::make_shared<const std::string>(R"({"drugs":{},"_fetched":"x"})")).fetched(),
            std::optional<std::string>("x"));
  // not an object: no labels, no date
  EXPECT_EQ(LabelsBuild(std::make_shared<const std::string>("[1]")).fetched(), std::nullopt);
  EXPECT_EQ(LabelsBuild(nullptr).fetched(), std::nullopt);
}

TEST(LabelsBuild, UnreadableTextsAreNoLabels) {
  struct Case {
    const char* text;
    bool read;
  } cases[] = {
      {R"({"_fetched":"x","texts":{"k":"a\ud800b"}})", false},      // high surrogate alone
      {R"({"_fetched":"x","texts":{"k":"a\ud800\u0041"}})", false},  // followed by no low one
      {R"({"drugs":{"a":{"products":[{"name":"\uDBFF"}]}}})", false},
      {R"({"_fetched":"x","texts":{"k":"\udc00 \ud83d\ude00"}})", true},  // a low one alone, and a pair
      {R"({"_fetched":"x",})", false},
      {"[1,2]", false},
      {"", false},
      {R"({"texts":[],"drugs":7})", true},
  };
  for (auto& c : cases) {
    auto sliced = [&] {
      LabelsBuild b(std::make_shared<const std::string>(c.text));
      while (!b.step(3)) {
      }
      return b.finish();
    }();
    EXPECT_EQ(!!Labels::fromText(std::string(c.text)), c.read) << c.text;
    EXPECT_EQ(!!sliced, c.read) << c.text;
  }
}

// Labels handed out while the drugs are still being read answer every lookup as the whole reading
// does, whatever is looked up first and however far the reading got: with the scan still going, with
// the scan done from the file's outline, and at every step after.
TEST(LabelsBuild, LabelsOpenedDuringTheReadingAnswerAsTheWholeReading) {
  const std::string expected = dump(*Labels::fromText(std::string(kFile)));
  EXPECT_NE(expected.find("2=E2 "), std::string::npos);  // the first product of a code, across drugs
  // the first lookup decides which drugs are read out of turn
  const std::function<void(const Labels&)> firstLookups[] = {
      [](const Labels&) {},
      [](const Labels& l) { l.bySeqId("2"); },
      [](const Labels& l) { l.bySeqId("34"); },
      [](const Labels& l) { l.products("a"); },
      [](const Labels& l) { l.byName("f", "F77"); },
      [](const Labels& l) { l.bySeqId("none"); },
  };
  auto text = std::make_shared<const std::string>(kFile);
  for (size_t f = 0; f < std::size(firstLookups); ++f) {
    for (int stepsFirst = 0;; ++stepsFirst) {
      SCOPED_TRACE(testing::Message() << "lookup " << f << ", steps " << stepsFirst);
      LabelsBuild b(text);
      bool done = false;
      for (int i = 0; i < stepsFirst && !done; ++i) done = b.step(40);
      auto open = b.open();
      ASSERT_TRUE(open);
      firstLookups[f](*open);
      EXPECT_EQ(dump(*open), expected);
      // the reading goes on to the same end, and the Labels handed out are the final ones
      while (!b.step(40)) {
      }
      EXPECT_EQ(b.finish(), open);
      EXPECT_EQ(dump(*open), expected);
      if (done) break;
    }
  }
}

// The scan is the file's check: a text that is not one well-formed JSON value (cut short, with text
// after it, a bad escape deep inside, the word null) reads as no labels, as if it had been refused at
// load, whenever it is opened: before any step, halfway through the scan, once it is done. Its date
// counts until the fault is met, and not after.
TEST(LabelsBuild, MalformedTextsAreNoLabelsWheneverOpened) {
  const std::string file = kFile;
  const size_t deep = file.rfind(R"("5")") + 1;  // the last code of the file
  const std::string cases[] = {file.substr(0, file.size() - 1), file.substr(0, deep), file + "x", file + " {}",
                               file.substr(0, deep) + "\\q" + file.substr(deep), "null"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(text.size() > 40 ? text.size() - 40 : 0));
    ASSERT_NE(checkJson(text), JsonCheck::Value);
    auto t = std::make_shared<const std::string>(text);
    int steps = 0;
    for (LabelsBuild whole(t); !whole.step(40);) ++steps;
    EXPECT_GT(steps, text.size() > 40 ? 10 : -1);
    for (int first : {0, steps / 2, steps}) {
      SCOPED_TRACE(first);
      LabelsBuild b(t);
      for (int i = 0; i < first; ++i) b.step(40);
      if (first == steps / 2 && text != "null") EXPECT_EQ(b.fetched(), std::optional<std::string>("2025-01-02"));
      EXPECT_FALSE(b.open());
      EXPECT_EQ(b.fetched(), std::nullopt);
      EXPECT_FALSE(b.finish());
    }
    EXPECT_FALSE(Labels::fromText(text));
  }
}

// A label file split into parts: the first part's metadata and drugs, every part's texts; a part
// that is missing or unreadable, or a first part without its texts and drugs, makes no labels.
TEST(LabelsBuild, PartsReadAsOneFile) {
  auto part = [](const char* s) { return s ? std::make_shared<const std::string>(s) : nullptr; };
  const char* first = R"({"_fetched":"2025-01-02","texts":{"k1":"[{\"t\":\"p\",\"text\":\"one\"}]"},
    "drugs":{"a":{"products":[{"item_seq":"1","name":"A","ud":"k1","nb":"k2"},{"item_seq":"2","name":"B","ud":"k3"}]}}})";
  const char* second = R"({"_fetched":"later","drugs":{"z":{"products":[{"item_seq":"9"}]}},
    "texts":{"k2":"[{\"t\":\"h\",\"text\":\"two\"}]"}})";
  const char* third = R"({"texts":{"k3":"[{\"t\":\"p\",\"text\":\"three\"}]"}})";
  auto whole = LabelsBuild({part(first), part(second), part(third)}).finish();
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->fetched, "2025-01-02");
  EXPECT_EQ(whole->textCount(), 3u);
  const LabelProduct* a = whole->bySeqId("1");
  ASSERT_TRUE(a);
  ASSERT_EQ(whole->blocks(a->nb).size(), 1u);
  EXPECT_EQ(whole->blocks(a->nb)[0].text, "two");
  ASSERT_EQ(whole->blocks(whole->bySeqId("2")->ud).size(), 1u);
  EXPECT_EQ(whole->bySeqId("9"), nullptr);  // only the first part's drugs
  // read a slice at a time, the same
  LabelsBuild sliced({part(first), part(second), part(third)});
  while (!sliced.step(16)) {
  }
  auto again = sliced.finish();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->textCount(), 3u);

  struct Case {
    const char* why;
    std::vector<const char*> parts;
  } cases[] = {
      {"a later part unreadable", {first, R"({"texts":{"k2":"x"})"}},
      {"a later part missing", {first, nullptr}},
      {"no parts", {}},
      {"a first part without drugs", {R"({"texts":{}})", third}},
      {"a first part without texts", {R"({"drugs":{}})", third}},
      {"a first part whose texts are no object", {R"({"texts":[],"drugs":{}})", third}},
  };
  for (const Case& c : cases) {
    std::vector<std::shared_ptr<const std::string>> parts;
    for (const char* p : c.parts) parts.push_back(part(p));
    EXPECT_EQ(LabelsBuild(std::move(parts)).finish(), nullptr) << c.why;
  }
}
