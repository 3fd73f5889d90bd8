// The core's start-up calls and first dispatch: loading handed-over files, the boot error's
// cause, the start screen, and the late dictionary and label texts.
#include "app/core.h"

#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/memory_env.h"
#include "app/protocol.h"

namespace tivra {
namespace {

// One drug with one regimen and two products. Several expectations lean on these numbers: the load
// counts 1, 1 and 2, the browse row's small 2, and the id apap found again through a product name.
// Changing the sample means changing those too.
const char* kDrugs = R"({"drugs":[{"id":"apap","name_ko":"아세트아미노펜","regimens":[{"label":"경구"}],
  "products":[{"item_seq":"1","name":"타이레놀정500mg"},{"item_seq":"2","name":"타이레놀시럽"}]}]})";

// Compared as a whole string, so the member order and the absence of spaces are part of what is
// checked.
const std::string kEmptyFrame = "{\"prevent\":false,\"regions\":[],\"classes\":[],\"attrs\":[],\"effects\":[]}";

class CoreTest : public ::testing::Test {
 protected:
  // Only hands the four required texts over; a test still has to make the load call. Tests add
  // optional files, or put a key again, between the two steps.
  void putRequired() {
    core.startup().putFile("drugs", kDrugs);
    core.startup().putFile("sets", R"({"sets":[]})");
    core.startup().putFile("cards", R"({"cards":[{"id":"3a","title":"아나필락시스"}]})");
    core.startup().putFile("sources", R"([{"id":"S1","title":"t","url":""},{"id":"S2","title":"u","url":""}])");
  }
  MemoryEnv mem;
  // Must stay below mem: members are built in declaration order and destroyed in reverse, so the
  // environment exists before the core and outlives it.
  Core core{mem.env()};
};

TEST_F(CoreTest, LoadsFilesAndDrawsTheSkeleton) {
  putRequired();
  core.startup().putFile("terms", R"({"terms":[]})");
  core.startup().putFile("renal", "{not json");  // a malformed optional file is absent
  std::string answer = core.call("load", R"({"source":"files"})");
  // rfind with position 0 can match only at the start, which makes this a prefix check; the rest
  // of the counts stays open. The same idiom is used throughout the file.
  EXPECT_EQ(answer.rfind("{\"ok\":true,\"counts\":{\"drugs\":1,\"regimens\":1,\"products\":2,", 0), 0u) << answer;
  EXPECT_NE(answer.find("\"renal\":null"), std::string::npos);

  rapidjson::Document frame;
  frame.Parse(core.dispatch(R"({"type":"start"})").c_str());
  ASSERT_TRUE(frame["regions"].IsArray());
  ASSERT_GE(frame["regions"].Size(), 1u);
  EXPECT_STREQ(frame["regions"][0]["id"].GetString(), "app");
  std::string html = frame["regions"][0]["html"].GetString();
  for (const char* id : {"id=\"q\"", "id=\"side\"", "id=\"detail\"", "id=\"status-data\"", "id=\"toast\""})
    EXPECT_NE(html.find(id), std::string::npos) << id;
  // The browse list of the empty query: the card and the drug with its product count.
  std::string side;
  // Looked up by id because only the first region's place is fixed here. If no side region came,
  // the string stays empty and the checks below fail.
  for (const auto& r : frame["regions"].GetArray())
    if (std::string(r["id"].GetString()) == "side") side = r["html"].GetString();
  EXPECT_NE(side.find("data-open=\"card:3a\""), std::string::npos) << side;
  EXPECT_NE(side.find("약물 1</div>"), std::string::npos);
  EXPECT_NE(side.find("아세트아미노펜 <small>2</small>"), std::string::npos);
  ASSERT_NE(core.app(), nullptr);
}

// Each row spoils one file of an otherwise valid set: absent, cut off in the middle, or valid JSON
// of the wrong shape. The answer must begin with that file's path and the cause.
TEST(CoreLoad, RequiredFileFailuresNameTheFile) {
  struct Case {
    const char* key;
    const char* text;  // nullptr: not handed over
    const char* want;
  };
  // The wanted texts are prefixes, so for the cut-off sets file the parser's own wording after the
  // path is not pinned. The drugs row carries backslashes before its quotes because the message
  // sits inside a JSON string.
  const Case cases[] = {
      {"cards", nullptr, "data/cards.json: missing"},
      {"sets", "{\"sets\":", "data/sets.json: "},
      {"drugs", "[]", "data/drugs.json: no \\\"drugs\\\" list"},
      {"sources", "{}", "data/sources.json: not a list"},
  };
  for (const Case& c : cases) {
    // A new environment and core for each row, so no file or loaded data carries over from the row
    // before.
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
    EXPECT_EQ(core.dispatch(R"({"type":"start"})"), kEmptyFrame);
  }
}

TEST_F(CoreTest, ByteOrderMarkIsDropped) {
  putRequired();
  // The three bytes EF BB BF are the UTF-8 byte order mark. The hex escape ends at the bracket
  // only because that is no hex digit; a text starting with a digit or a to f would be swallowed
  // into it.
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
  // The same core is asked again after its failed load, and the answer changes from missing to the
  // wrong shape: an earlier failure does not stick.
  none.startup().putFile("bundle", "[1]");
  EXPECT_EQ(none.call("load", R"({"source":"bundle"})"), "{\"error\":\"data bundle: not an object\"}");
}

TEST_F(CoreTest, CallsAnswerErrorsNeverThrow) {
  EXPECT_EQ(core.call("nope", "{}"), "{\"error\":\"unknown call: nope\"}");
  // The argument is parsed before any file is looked for: no file was handed over, yet the error
  // is about the argument.
  EXPECT_EQ(core.call("load", "{oops").rfind("{\"error\":\"bad argument: ", 0), 0u);
  EXPECT_EQ(core.call("version", "null"), "{\"version\":\"0.6.5\"}");
  // Nothing is loaded in this test, so even the well-formed timer event draws nothing, just like
  // the unreadable ones.
  for (const char* ev : {"", "[]", "{\"type\":\"timer\",\"name\":\"x\"}", "{\"type\":7}", "nonsense"})
    EXPECT_EQ(core.dispatch(ev), kEmptyFrame) << ev;
  // Through call, the argument is the event itself and the answer is the bare frame, without an ok
  // or error wrapper.
  EXPECT_EQ(core.call("dispatch", "{\"type\":\"start\"}"), kEmptyFrame);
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
  // Old names are kept only when both texts hold an entries list: the fifth and last rows hand
  // over good old names and still lose them, for want of a usable dictionary.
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
    // The ok value follows the dictionary alone, whatever became of the old names. The frame is
    // null in each row, as no data was loaded to draw with.
    EXPECT_EQ(fresh.call("setDict", "{}"), c.kept ? "{\"ok\":true,\"frame\":null}" : "{\"ok\":false,\"frame\":null}") << (c.dict ? c.dict : "-");
    EXPECT_EQ(fresh.startup().dictText().has_value(), c.kept);
    EXPECT_EQ(fresh.startup().oldNamesText().has_value(), c.oldKept) << (c.oldNames ? c.oldNames : "-");
  }
}

TEST_F(CoreTest, LabelPartsAreKeptInOrder) {
  // Parts are handed over as 1, 0, 3 and read by number from 0 until one is absent. 0 and 1 are
  // found, 2 is not, so the count is 2 and part 3 is left out.
  core.startup().putFile("labels.1", "{\"texts\":{\"b\":1}}");
  core.startup().putFile("labels.0", "{\"texts\":{\"a\":1},\"drugs\":[]}");
  core.startup().putFile("labels.3", "{}");  // not after a gap
  EXPECT_EQ(core.call("setLabels", "{}"), "{\"parts\":2,\"frame\":null}");
  EXPECT_EQ(core.startup().labelParts()[0], "{\"texts\":{\"a\":1},\"drugs\":[]}");
  EXPECT_EQ(core.call("setLabels", "{}"), "{\"parts\":2,\"frame\":null}");  // nothing new: the parts stay
}

TEST(Protocol, FrameAndEffectsAsJson) {
  protocol::Frame f;
  f.prevent = true;
  f.regions.push_back({"app", "<b>\"x\"</b>", ""});
  f.regions.push_back({"detail", "", "patch"});
  f.classes.push_back({"toast", {"show", true}});
  f.attrs.push_back({":root", {"data-theme", std::nullopt}});
  f.effects = {protocol::setTimer("tick", 30000), protocol::clearTimer("tick"), protocol::focus("#q", true)};
  // An empty region mode is left out of the JSON, while an attribute without a value is written as
  // null. Each effect carries just its own members, and the effects keep their order.
  EXPECT_EQ(protocol::write(f),
            "{\"prevent\":true,\"regions\":[{\"id\":\"app\",\"html\":\"<b>\\\"x\\\"</b>\"},"
            "{\"id\":\"detail\",\"html\":\"\",\"mode\":\"patch\"}],"
            "\"classes\":[{\"id\":\"toast\",\"name\":\"show\",\"on\":true}],"
            "\"attrs\":[{\"id\":\":root\",\"name\":\"data-theme\",\"value\":null}],\"effects\":["
            "{\"kind\":\"setTimer\",\"name\":\"tick\",\"ms\":30000},{\"kind\":\"clearTimer\",\"name\":\"tick\"},"
            "{\"kind\":\"focus\",\"sel\":\"#q\",\"select\":true,\"end\":false}]}");
}

// Device storage that fails while told to: a failure inside one event's work.
struct FailingStorage : MemoryStorage {
  bool fail = false;
  // Throws before the base class is reached, so a failed write leaves the stored value as it was.
  // Reads are not overridden and go on working.
  void set(std::string_view key, std::string_view value) override {
    if (fail) throw std::runtime_error("storage full");
    MemoryStorage::set(key, value);
  }
};

TEST_F(CoreTest, AFailureInsideOneEventLeavesTheCoreWorking) {
  FailingStorage storage;
  // Shares the fixture's clock and random source but writes to the failing storage, which is
  // declared first so that it outlives this core.
  Core failing{Env{storage, mem.clock, mem.random}};
  failing.startup().putFile("drugs", kDrugs);
  failing.startup().putFile("sets", R"({"sets":[]})");
  failing.startup().putFile("cards", R"({"cards":[{"id":"3a","title":"아나필락시스"}]})");
  failing.startup().putFile("sources", "[]");
  ASSERT_EQ(failing.call("load", R"({"source":"files"})").rfind("{\"ok\":true", 0), 0u);
  failing.dispatch(R"({"type":"start"})");
  const std::string path = R"("path":[{"tag":"input","id":"q","data":{}}])";
  // The query is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
  auto type = [&](const std::string& q) {
    return failing.dispatch(R"({"type":"input","composing":false,"value":")" + q + R"(","box":")" + q + "\"," + path + "}");
  };
  type("아세트아미노펜");
  storage.fail = true;  // opening the row remembers the query, and that write fails
  std::string enter = failing.dispatch(R"({"type":"key","key":"Enter","keyCode":13,"box":"아세트아미노펜",)" + path +
                                       R"(,"focus":{"tag":"input","id":"q"}})");
  EXPECT_EQ(enter, kEmptyFrame);
  // The same failure by way of call also gives an empty frame, not an error object.
  EXPECT_EQ(failing.call("dispatch", R"({"type":"key","key":"Enter","keyCode":13,"box":"아세트아미노펜",)" + path + "}"),
            kEmptyFrame);
  storage.fail = false;
  // This query occurs only in product names, so finding drug:apap shows that searching, and not
  // merely drawing, works again after the two failures.
  std::string next = type("타이레놀");
  EXPECT_NE(next.find("\"id\":\"side\""), std::string::npos) << next;
  EXPECT_NE(next.find("drug:apap"), std::string::npos);
}

// The path runs from the innermost element outwards. closest passes over the span, which has no
// open value, and stops at the button; its class list is matched by whole words, so se does not
// match sel.
TEST(Protocol, ReadsEventsWithTheirPathAndFlags) {
  auto e = protocol::readEvent(
      R"({"type":"key","key":"Enter","keyCode":229,"ctrl":true,"composing":true,"box":"타",)"
      R"("env":{"desktop":true,"coarse":false,"width":900},)"
      R"("path":[{"tag":"span","data":{}},{"tag":"button","cls":"nav-item sel","data":{"open":"drug:a","hit":"0","n":3}}],)"
      R"("focus":{"tag":"input","id":"q"}})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, "Enter");
  EXPECT_EQ(e->keyCode, 229);
  // The event has no shift member, and a flag that is absent reads as false.
  EXPECT_TRUE(e->ctrl && e->composing && !e->shift);
  EXPECT_EQ(e->box, "타");
  ASSERT_TRUE(e->env);
  EXPECT_TRUE(e->env->desktop);
  EXPECT_EQ(e->env->width, 900);
  const protocol::Node* n = e->closest("open");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(*n->attr("hit"), "0");
  EXPECT_EQ(n->attr("n"), nullptr);  // only string values are data
  EXPECT_TRUE(n->hasClass("sel"));
  EXPECT_FALSE(n->hasClass("se"));
  EXPECT_EQ(e->focus->id, "q");
  // An event needs an object with a string type; an empty text, a list, a numeric type and a
  // missing type each give no event.
  for (const char* bad : {"", "[]", "{\"type\":7}", "{}"}) EXPECT_FALSE(protocol::readEvent(bad)) << bad;
}

}  // namespace
}  // namespace tivra
