// The core's start-up calls and first dispatch: loading handed-over files, the boot error's
// cause, the start screen, and the late dictionary and label texts.
#include "app/core.h"

#include <map>

#include <gtest/gtest.h>

#include "app/memory_env.h"
#include "app/protocol.h"

namespace tivra {
namespace {

const char* kDrugs = R"({"drugs":[{"id":"apap","name_ko":"아세트아미노펜","regimens":[{"label":"경구"}],
  "products":[{"item_seq":"1","name":"타이레놀정500mg"},{"item_seq":"2","name":"타이레놀시럽"}]}]})";

class CoreTest : public ::testing::Test {
 protected:
  void putRequired() {
    core.startup().putFile("drugs", kDrugs);
    core.startup().putFile("sets", R"({"sets":[]})");
    core.startup().putFile("cards", R"({"cards":[{"id":"3a","title":"아나필락시스"}]})");
    core.startup().putFile("sources", R"([{"id":"S1","title":"t","url":""},{"id":"S2","title":"u","url":""}])");
  }
  MemoryEnv mem;
  Core core{mem.env()};
};

TEST_F(CoreTest, LoadsFilesAndDrawsTheStartScreen) {
  putRequired();
  core.startup().putFile("terms", R"({"terms":[]})");
  core.startup().putFile("renal", "{not json");  // a malformed optional file is absent
  std::string answer = core.call("load", R"({"source":"files"})");
  EXPECT_EQ(answer.rfind("{\"ok\":true,\"counts\":{\"drugs\":1,\"regimens\":1,\"products\":2,", 0), 0u) << answer;
  EXPECT_NE(answer.find("\"renal\":null"), std::string::npos);

  rapidjson::Document frame;
  frame.Parse(core.dispatch(R"({"type":"start"})").c_str());
  ASSERT_TRUE(frame["regions"].IsArray());
  ASSERT_EQ(frame["regions"].Size(), 1u);
  EXPECT_STREQ(frame["regions"][0]["id"].GetString(), "app");
  std::string html = frame["regions"][0]["html"].GetString();
  EXPECT_NE(html.find("id=\"q\""), std::string::npos);
  for (const char* want : {"data-count=\"drugs\">drugs <b>1</b>", "data-count=\"products\">products <b>2</b>",
                           "data-count=\"sets\">sets <b>0</b>", "data-count=\"cards\">cards <b>1</b>",
                           "data-count=\"sources\">sources <b>2</b>", "data-file=\"terms\">terms</span>"})
    EXPECT_NE(html.find(want), std::string::npos) << want;
  EXPECT_EQ(html.find("data-count=\"supplies\""), std::string::npos);  // absent, not zero
  EXPECT_EQ(html.find("data-file=\"renal\""), std::string::npos);
  EXPECT_EQ(frame["effects"].Size(), 0u);
}

TEST(CoreLoad, RequiredFileFailuresNameTheFile) {
  struct Case {
    const char* key;
    const char* text;  // nullptr: not handed over
    const char* want;
  };
  const Case cases[] = {
      {"cards", nullptr, "data/cards.json: missing"},
      {"sets", "{\"sets\":", "data/sets.json: "},
      {"drugs", "[]", "data/drugs.json: no \\\"drugs\\\" list"},
      {"sources", "{}", "data/sources.json: not a list"},
  };
  for (const Case& c : cases) {
    MemoryEnv mem;
    Core core{mem.env()};
    std::map<std::string, std::string> files = {
        {"drugs", kDrugs}, {"sets", "{\"sets\":[]}"}, {"cards", "{\"cards\":[]}"}, {"sources", "[]"}};
    if (c.text)
      files[c.key] = c.text;
    else
      files.erase(c.key);
    for (auto& [k, t] : files) core.startup().putFile(k, t);
    std::string answer = core.call("load", R"({"source":"files"})");
    EXPECT_EQ(answer.rfind(std::string("{\"error\":\"") + c.want, 0), 0u) << c.key << ": " << answer;
    EXPECT_EQ(core.startup().data(), nullptr);
    // Without data the first dispatch draws nothing.
    EXPECT_EQ(core.dispatch(R"({"type":"start"})"), "{\"regions\":[],\"effects\":[]}");
  }
}

TEST_F(CoreTest, ByteOrderMarkIsDropped) {
  putRequired();
  core.startup().putFile("sources", "\xEF\xBB\xBF[]");
  EXPECT_EQ(core.call("load", "{}").rfind("{\"ok\":true", 0), 0u);
}

TEST_F(CoreTest, LoadsABundle) {
  core.startup().putFile("bundle", R"({"drugs":[],"sets":[],"cards":[],"sources":[],"_updated":"2026-12-01"})");
  std::string answer = core.call("load", R"({"source":"bundle","labelsPartial":true})");
  EXPECT_NE(answer.find("\"labelsPartial\":true"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\"_updated\":\"2026-12-01\""), std::string::npos);

  MemoryEnv mem2;
  Core none{mem2.env()};
  EXPECT_EQ(none.call("load", R"({"source":"bundle"})"), "{\"error\":\"data bundle: missing\"}");
  none.startup().putFile("bundle", "[1]");
  EXPECT_EQ(none.call("load", R"({"source":"bundle"})"), "{\"error\":\"data bundle: not an object\"}");
}

TEST_F(CoreTest, CallsAnswerErrorsNeverThrow) {
  EXPECT_EQ(core.call("nope", "{}"), "{\"error\":\"unknown call: nope\"}");
  EXPECT_EQ(core.call("load", "{oops").rfind("{\"error\":\"bad argument: ", 0), 0u);
  EXPECT_EQ(core.call("version", "null"), "{\"version\":\"0.6.5\"}");
  for (const char* ev : {"", "[]", "{\"type\":\"timer\",\"name\":\"x\"}", "{\"type\":7}", "nonsense"})
    EXPECT_EQ(core.dispatch(ev), "{\"regions\":[],\"effects\":[]}") << ev;
  EXPECT_EQ(core.call("dispatch", "{\"type\":\"start\"}"), "{\"regions\":[],\"effects\":[]}");
}

TEST_F(CoreTest, PlanCall) {
  std::string p = core.call("plan", R"({"protocol":"https:","hash":"#q=1"})");
  EXPECT_EQ(p.rfind("{\"source\":\"files\"", 0), 0u) << p;
  EXPECT_NE(p.find("\"deepQuery\":true"), std::string::npos);
}

TEST_F(CoreTest, DictionaryIsKeptOnlyWithAnEntriesList) {
  struct Case {
    const char* dict;     // nullptr: not handed over
    const char* oldNames;
    bool kept;
    bool oldKept;
  };
  const Case cases[] = {
      {R"({"entries":[{"k":1}]})", R"({"entries":[]})", true, true},
      {R"({"entries":[]})", nullptr, true, false},
      {R"({"entries":[]})", R"({"entries":{}})", true, false},  // old names failing: dictionary still kept
      {R"({"entries":[]})", "{broken", true, false},
      {R"({"entries":{"a":1}})", R"({"entries":[]})", false, false},
      {R"({"other":[]})", nullptr, false, false},
      {R"([{"entries":[]}])", nullptr, false, false},
      {R"({"x":{"entries":[]}})", nullptr, false, false},  // only the top-level member counts
      {R"({"entries":[] )", nullptr, false, false},
      {R"({"entries":[]} trailing)", nullptr, false, false},
      {nullptr, R"({"entries":[]})", false, false},
  };
  for (const Case& c : cases) {
    MemoryEnv mem2;
    Core fresh{mem2.env()};
    if (c.dict) fresh.startup().putFile("dict", c.dict);
    if (c.oldNames) fresh.startup().putFile("oldNames", c.oldNames);
    EXPECT_EQ(fresh.call("setDict", "{}"), c.kept ? "{\"ok\":true}" : "{\"ok\":false}") << (c.dict ? c.dict : "-");
    EXPECT_EQ(fresh.startup().dictText().has_value(), c.kept);
    EXPECT_EQ(fresh.startup().oldNamesText().has_value(), c.oldKept) << (c.oldNames ? c.oldNames : "-");
  }
}

TEST_F(CoreTest, LabelPartsAreKeptInOrder) {
  core.startup().putFile("labels.1", "{\"texts\":{\"b\":1}}");
  core.startup().putFile("labels.0", "{\"texts\":{\"a\":1},\"drugs\":[]}");
  core.startup().putFile("labels.3", "{}");  // not after a gap
  EXPECT_EQ(core.call("setLabels", "{}"), "{\"parts\":2}");
  EXPECT_EQ(core.startup().labelParts()[0], "{\"texts\":{\"a\":1},\"drugs\":[]}");
  EXPECT_EQ(core.call("setLabels", "{}"), "{\"parts\":2}");  // nothing new: the parts stay
}

TEST(Protocol, FrameAndEffectsAsJson) {
  protocol::Frame f;
  f.regions.push_back({"app", "<b>\"x\"</b>"});
  f.effects = {protocol::setTimer("tick", 30000), protocol::clearTimer("tick"), protocol::focus("q", true)};
  EXPECT_EQ(protocol::write(f),
            "{\"regions\":[{\"id\":\"app\",\"html\":\"<b>\\\"x\\\"</b>\"}],\"effects\":["
            "{\"kind\":\"setTimer\",\"name\":\"tick\",\"ms\":30000},{\"kind\":\"clearTimer\",\"name\":\"tick\"},"
            "{\"kind\":\"focus\",\"id\":\"q\",\"select\":true}]}");
}

}  // namespace
}  // namespace tivra
