// The native command table on the fake platform: exact names, the typing of every argument
// (a refused shape answers the argument failure and changes nothing), set_cols on visible,
// hidden and minimized windows, the services' answers and the update commands' threads.
#include <gtest/gtest.h>

#include <cmath>

#include "app/commands.h"
#include "app/flags.h"
#include "app/setup.h"
#include "platform/fake/fake_platform.h"

namespace tivra::host {
namespace {

// The tests call the native command table through dispatch_command, with an Application that runs
// on a FakePlatform. run builds the call, captures the answer and records in handled whether the
// name was known. The tests then compare the answer with the flags COLS and CLIP_SEARCH, the fake
// window's state and the platform's log of calls. Failures are set on the fakes beforehand. The
// flags live outside the fixture, so SetUp resets them before each test.
struct CommandsTest : ::testing::Test {
  void SetUp() override {
    reset_flags();
    app.autostart_args = {"--hidden"};
    // The cast is unchecked and holds only because the fake platform builds FakeWindow objects;
    // the tests need that type to set the window's state and failures directly.
    win = std::static_pointer_cast<FakeWindow>(*p.window_build(main_window_attributes(false)));
    // set_cols resizes only a window that is shown, so the tests start from a visible one.
    win->visible = true;
    // With the inner size of 380 by 640 that the tests use, the window reaches 1522 + 380 = 1902
    // and 382 + 640 = 1022, which is 18 short of 1920 and of 1040.
    win->position = {1522, 382};
    win->monitor = Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
    // Building the window belongs to the setup, so the log starts empty for the calls a test
    // counts.
    p.log.clear();
  }
  // Runs a command; handled tells whether the table knew the name.
  std::optional<Result<std::string>> run(const std::string& cmd, const std::string& args = "{}",
                                         const std::string& label = "main") {
    BridgeCall c;
    c.command = cmd;
    c.args_json = args;
    c.window_label = label;
    std::optional<Result<std::string>> answer;
    int answers = 0;
    // The callback writes to locals of run, so it suits only commands that answer before
    // dispatch_command returns. A command that answers later needs a call whose answer variable
    // lives longer, as in the update test.
    c.answer = [&answer, &answers](Result<std::string> r) {
      answer = std::move(r);
      ++answers;
    };
    handled = dispatch_command(app, c);
    // No answer is allowed, since an unknown name gives none and run then returns an empty
    // optional.
    EXPECT_LE(answers, 1) << cmd << " answered more than once";
    return answer;
  }
  // Must stay declared before app, which is constructed with a reference to it.
  FakePlatform p;
  Application app{p};
  std::shared_ptr<FakeWindow> win;
  bool handled = false;
};

// Near misses in case, spaces or punctuation are neither handled nor answered: the table does not
// trim or fold names.
TEST_F(CommandsTest, NamesMatchExactly) {
  for (const char* name : {"Get_Hotkey", "get_hotkey ", " get_hotkey", "GET_HOTKEY", "get-hotkey", "", "plugin:x"}) {
    EXPECT_FALSE(run(name).has_value()) << name;
    EXPECT_FALSE(handled) << name;
  }
  for (const char* name : {"get_hotkey", "app_channel", "idle_seconds", "notification_permission"}) {
    EXPECT_TRUE(run(name).has_value()) << name;
    EXPECT_TRUE(handled) << name;
  }
}

TEST_F(CommandsTest, SetColsArgumentTyping) {
  // Any whole number from 0 to 255 is accepted, but only 2 gives two columns; 0, 3 and 255 become
  // 1. Values outside that range are refused, and so are 2.0 and 2e0, although they equal 2,
  // because the number must be written as an integer. The last case is 2 to the 64th, one more
  // than a 64-bit unsigned integer holds.
  struct Case {
    std::string args;
    std::optional<uint8_t> cols;  // none: refused
  } cases[] = {
      {R"({"cols":2})", 2},       {R"({"cols":1})", 1},       {R"({"cols":0})", 1},
      {R"({"cols":3})", 1},       {R"({"cols":255})", 1},     {R"({"cols":2,"other":"x"})", 2},
      {R"({"cols":256})", {}},    {R"({"cols":-1})", {}},     {R"({"cols":1.5})", {}},
      {R"({"cols":2.0})", {}},    {R"({"cols":2e0})", {}},    {R"({"cols":"2"})", {}},
      {R"({"cols":null})", {}},   {R"({"cols":true})", {}},   {R"({"cols":[2]})", {}},
      {R"({"cols":{}})", {}},     {R"({})", {}},              {R"({"Cols":2})", {}},
      {R"([2])", {}},             {R"(2)", {}},               {R"(null)", {}},
      {R"({"cols":18446744073709551616})", {}},
  };
  // Each case runs from each earlier value, so a refusal that reset the flag to some default would
  // show. 0 is the value reset_flags leaves.
  for (uint8_t before : {0, 1, 2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args + " with COLS " + std::to_string(before));
      COLS.exchange(before);
      // The width is made to match the earlier value, 840 for two columns and 380 otherwise, so
      // the window and the flag agree before the command runs.
      win->inner = before == 2 ? PhysSize{840, 640} : PhysSize{380, 640};
      p.log.clear();
      auto r = run("set_cols", c.args);
      ASSERT_TRUE(r.has_value());
      if (c.cols) {
        ASSERT_TRUE(r->ok());
        // The first star opens the optional answer and the second the Result inside it; null is
        // the JSON answer of a command that returns nothing.
        EXPECT_EQ(**r, "null");
        EXPECT_EQ(COLS.load(), *c.cols);
        EXPECT_EQ(win->inner.width, *c.cols == 2 ? 840u : 380u);
      } else {
        ASSERT_FALSE(r->ok());
        EXPECT_NE(r->error().find("`cols`"), std::string::npos) << r->error();
        EXPECT_NE(r->error().find("`set_cols`"), std::string::npos) << r->error();
        EXPECT_EQ(COLS.load(), before) << "unchanged";
        EXPECT_EQ(p.count("window.set_"), 0) << "the window is not touched";
      }
    }
  }
}

TEST_F(CommandsTest, SetColsOnHiddenMinimizedAndFailingWindows) {
  // The two failing queries fall on opposite sides. A failed visibility query leaves the size
  // alone, while a failed minimized query lets the resize go on, even though the fake window is in
  // fact minimized in that case.
  struct Case {
    const char* name;
    bool visible, minimized;
    const char* failing;
    bool resized;
  } cases[] = {
      {"hidden", false, false, nullptr, false},
      {"minimized", true, true, nullptr, false},
      {"visibility query fails", true, false, "is_visible", false},
      {"minimized query fails: counts as not minimized", true, true, "is_minimized", true},
      {"visible", true, false, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts COLS back to 0, so the 2 expected below must come from this case's own command.
    reset_flags();
    win->visible = c.visible;
    win->minimized = c.minimized;
    win->inner = {380, 640};
    win->fail.clear();
    if (c.failing) win->fail[c.failing] = "query failed";
    auto r = run("set_cols", R"({"cols":2})");
    ASSERT_TRUE(r && r->ok());
    EXPECT_EQ(**r, "null");
    EXPECT_EQ(COLS.load(), 2) << "set whatever the window's state";
    EXPECT_EQ(win->inner.width, c.resized ? 840u : 380u);
  }
  // The last case left the window visible, so the column switch goes as far as asking for the
  // scale, and that failure becomes the command's answer.
  win->fail = {{"scale_factor", "scale unknown"}};
  win->minimized = false;
  auto r = run("set_cols", R"({"cols":1})");
  ASSERT_TRUE(r && !r->ok());
  EXPECT_EQ(r->error(), "scale unknown") << "the error of the column switch";
  // The new value stays although the command failed: the flag is stored before the window work and
  // is not rolled back.
  EXPECT_EQ(COLS.load(), 1);
}

TEST_F(CommandsTest, SetColsFromAWebViewThatIsNoWindow) {
  // The arguments are good here, so the unknown window label alone causes the refusal, and the
  // flag keeps its reset value.
  auto r = run("set_cols", R"({"cols":2})", "no-such-window");
  ASSERT_TRUE(r && !r->ok());
  EXPECT_EQ(COLS.load(), 0);
  r = run("set_cols", R"({"cols":"x"})", "no-such-window");
  ASSERT_TRUE(r && !r->ok());
  EXPECT_EQ(r->error().find("`cols`"), std::string::npos) << "the caller is checked before the arguments";
}

TEST_F(CommandsTest, BooleanArgumentsRefuseEverythingButBooleans) {
  // Numbers and strings are not converted to booleans, and the member name must match in case.
  const char* refused[] = {R"({"on":1})", R"({"on":0})",  R"({"on":"true"})", R"({"on":null})",
                           R"({})",       R"({"on":[]})", R"([true])",        R"({"On":true})"};
  for (const char* args : refused) {
    SCOPED_TRACE(args);
    // Starting from true makes it visible if a refused value such as 0 or null were taken as
    // false.
    CLIP_SEARCH.exchange(true);
    p.autostart = Result<bool>(false);
    p.log.clear();
    auto r = run("set_clipboard_search", args);
    ASSERT_TRUE(r && !r->ok());
    EXPECT_NE(r->error().find("`on`"), std::string::npos);
    EXPECT_NE(r->error().find("`set_clipboard_search`"), std::string::npos);
    EXPECT_TRUE(CLIP_SEARCH.load()) << "unchanged";
    r = run("autostart_set", args);
    ASSERT_TRUE(r && !r->ok());
    EXPECT_NE(r->error().find("`autostart_set`"), std::string::npos);
    EXPECT_EQ(p.count("autostart_"), 0) << "the service is not asked";
  }
  EXPECT_EQ(**run("set_clipboard_search", R"({"on":false})"), "null");
  EXPECT_FALSE(CLIP_SEARCH.load());
  // An unknown extra member does no harm; only `on` is read.
  EXPECT_EQ(**run("set_clipboard_search", R"({"on":true,"x":1})"), "null");
  EXPECT_TRUE(CLIP_SEARCH.load());
}

TEST_F(CommandsTest, Autostart) {
  p.autostart = Result<bool>(false);
  EXPECT_EQ(**run("autostart_get"), "false");
  EXPECT_EQ(**run("autostart_set", R"({"on":true})"), "null");
  // The argument comes from autostart_args, which SetUp filled in.
  EXPECT_EQ(p.log.back(), "autostart_enable --hidden");
  EXPECT_EQ(**run("autostart_get"), "true");
  EXPECT_EQ(**run("autostart_set", R"({"on":false})"), "null");
  EXPECT_EQ(p.log.back(), "autostart_disable") << "removed without asking first";
  // The two queries are those of the two autostart_get calls, so neither autostart_set asked for
  // the state first.
  EXPECT_EQ(p.count("autostart_is_enabled"), 2);
  p.autostart.reset();  // the service fails
  EXPECT_EQ(run("autostart_get")->error(), "autostart unavailable");
  EXPECT_EQ(run("autostart_set", R"({"on":true})")->error(), "autostart unavailable");
  EXPECT_EQ(run("autostart_set", R"({"on":false})")->error(), "autostart unavailable");
}

TEST_F(CommandsTest, HotkeyCommands) {
  // The answer is JSON text, so the quotes around the name belong to it.
  EXPECT_EQ(**run("get_hotkey"), R"("ctrl+space")") << "start without hotkey.txt";
  EXPECT_EQ(**run("set_hotkey", R"({"name":"alt+space"})"), "null");
  EXPECT_EQ(**run("get_hotkey"), R"("alt+space")");
  EXPECT_EQ(run("set_hotkey", R"({"name":"Alt+Space"})")->error(), "모르는 단축키");
  // The platform is refused under its own spelling with a capital S, while the command is given
  // the lower-case name: names are translated before they are registered.
  p.refuse["ctrl+shift+Space"] = "held elsewhere";
  EXPECT_EQ(run("set_hotkey", R"({"name":"ctrl+shift+space"})")->error(), "등록 실패: held elsewhere");
  EXPECT_EQ(**run("get_hotkey"), R"("alt+space")") << "the old shortcut stays";
  for (const char* args : {R"({"name":2})", R"({"name":null})", R"({})", R"({"name":["alt+space"]})"}) {
    p.log.clear();
    auto r = run("set_hotkey", args);
    ASSERT_TRUE(r && !r->ok()) << args;
    EXPECT_NE(r->error().find("`name`"), std::string::npos) << r->error();
    EXPECT_EQ(p.count("hotkey_"), 0) << "no registration for " << args;
  }
}

TEST_F(CommandsTest, ConstantsAndIdleTime) {
  EXPECT_EQ(**run("app_channel"), R"("web")");
  EXPECT_EQ(**run("notification_permission"), "true");
  // A missing, negative or NaN time answers 0, which keeps the answer a valid JSON number, and
  // 90.0 is written without decimals. 4294967.295 seconds is the largest 32-bit count of
  // milliseconds, 4294967295, and must not lose digits.
  struct Case {
    std::optional<double> idle;
    const char* answer;
  } cases[] = {{std::nullopt, "0"}, {0.25, "0.25"}, {90.0, "90"}, {4294967.295, "4294967.295"},
               {-1.0, "0"},         {NAN, "0"}};
  for (const auto& c : cases) {
    p.idle = c.idle;
    EXPECT_EQ(**run("idle_seconds"), c.answer);
  }
  EXPECT_EQ(**run("idle_seconds", "not json"), "0") << "a command without arguments never reads them";
}

// The call is built by hand because the answer comes only after dispatch_command has returned,
// when the locals of run would be gone.
TEST_F(CommandsTest, UpdateCommandsAnswerFromTheirOwnThread) {
  for (const char* name : {"check_update", "install_update"}) {
    SCOPED_TRACE(name);
    p.threads.clear();
    std::optional<Result<std::string>> answer;
    BridgeCall c;
    c.command = name;
    c.args_json = "{}";
    c.window_label = "main";
    c.answer = [&answer](Result<std::string> r) { answer = std::move(r); };
    EXPECT_TRUE(dispatch_command(app, c));
    EXPECT_FALSE(answer.has_value()) << "handled at once, answered by the task";
    ASSERT_EQ(p.threads.size(), 1u);
    // The fake only keeps the spawned task; it runs here, so the test can look at the state before
    // and after the answer.
    p.run_threads();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->ok()) << "no update endpoints in this application";
  }
  // With no thread to wait for, the answer arrives during the dispatch, so run can capture it.
  p.thread_spawn_fails = true;
  auto r = run("check_update");
  ASSERT_TRUE(r && !r->ok()) << "a task that cannot start still answers";
}

}  // namespace
}  // namespace tivra::host
