// Setup: the attributes of window "main", the hidden and visible starts, the order of the steps,
// the window-state store and the routing and admission of bridge calls.
#include <gtest/gtest.h>

#include "app/bridge_router.h"
#include "app/flags.h"
#include "app/hotkey.h"
#include "app/setup.h"
#include "app/window_state.h"
#include "platform/fake/fake_platform.h"

namespace tivra::host {
namespace {

// Runs setup on the fake platform and checks what it leaves behind: the window, the hot key, the
// threads, the events and the saved state. Setup registers the hot key, builds the window hidden,
// reads the saved geometry, shows the window unless a hidden start was asked for, and starts the
// update timer last. The bridge tests build on the same fixture and run setup first, so calls are
// routed against a finished, visible window. The flags are process-wide and are reset before each
// test.
struct SetupTest : ::testing::Test {
  void SetUp() override {
    reset_flags();
    app.window_state_file = ".window-state.json";
  }
  FakePlatform p;
  Application app{p};
};

TEST_F(SetupTest, MainWindowAttributes) {
  WindowAttributes a = main_window_attributes(false);
  EXPECT_EQ(a.label, "main");
  EXPECT_EQ(a.page, "index.html");
  EXPECT_EQ(a.title, "티브라");
  EXPECT_EQ(a.inner_width, 380);
  EXPECT_EQ(a.inner_height, 640);
  EXPECT_EQ(a.min_width, 340);
  EXPECT_EQ(a.min_height, 480);
  EXPECT_FALSE(a.max_width.has_value());
  EXPECT_FALSE(a.position.has_value());
  EXPECT_TRUE(a.resizable);
  EXPECT_TRUE(a.minimizable);
  EXPECT_FALSE(a.maximizable);
  EXPECT_TRUE(a.closable);
  // Built invisible even for a visible start; showing is a separate step once the geometry is set.
  EXPECT_FALSE(a.visible);
  EXPECT_FALSE(a.decorations);
  EXPECT_TRUE(a.shadow);
  EXPECT_TRUE(a.always_on_top);
  EXPECT_FALSE(a.always_on_bottom);
  EXPECT_FALSE(a.skip_taskbar);
  EXPECT_TRUE(a.focused);
  EXPECT_TRUE(a.focusable);
  EXPECT_FALSE(a.transparent);
  EXPECT_FALSE(a.content_protected);
  EXPECT_TRUE(a.init_scripts.empty());
  WindowAttributes hidden = main_window_attributes(true);
  ASSERT_EQ(hidden.init_scripts.size(), 1u);
  EXPECT_EQ(hidden.init_scripts[0], "window.__TIVRA_DEFER_SPLASH__ = true;");
  EXPECT_EQ(hidden.init_scripts[0].size(), 37u);
}

TEST_F(SetupTest, VisibleStartShowsOnceWithHotkeyFalse) {
  ASSERT_TRUE(setup(app, false).ok());
  auto w = p.fake_window("main");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->visible);
  ASSERT_EQ(p.events.size(), 1u);
  EXPECT_EQ(p.events[0].second, R"({"hotkey":false,"clip":null})");
  EXPECT_TRUE(w->attrs.init_scripts.empty());
  // the first show's update check and fix-up, then the update timer thread, last
  EXPECT_EQ(p.threads.size(), 3u);
  // The timer thread comes after the show, so a setup that fails at the window leaves no timer
  // running.
  EXPECT_EQ(p.log.back(), "thread_spawn");
}

TEST_F(SetupTest, HiddenStartLoadsWithTheFlagAndSendsNothing) {
  ASSERT_TRUE(setup(app, true).ok());
  auto w = p.fake_window("main");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->visible);
  EXPECT_EQ(w->attrs.init_scripts, std::vector<std::string>{"window.__TIVRA_DEFER_SPLASH__ = true;"});
  EXPECT_TRUE(p.events.empty());
  EXPECT_TRUE(FIRST_SHOW.load()) << "no fix-up until the first show";
  EXPECT_EQ(p.threads.size(), 1u) << "only the update timer";
  EXPECT_EQ(p.hotkeys.size(), 1u) << "the hot key works";
  // the first hot key shows it and starts the fix-up
  p.hotkey_handler = [this](const Shortcut& s, KeyState st) { on_hotkey(app, s, st); };
  // The release goes first while the window is hidden, so a handler that ignored the key state
  // would show it here.
  p.press(p.hotkeys[0], KeyState::Released);
  EXPECT_FALSE(w->visible) << "a release never acts";
  p.press(p.hotkeys[0]);
  EXPECT_TRUE(w->visible);
  ASSERT_EQ(p.events.size(), 1u);
  EXPECT_EQ(p.events[0].second, R"({"hotkey":true,"clip":null})");
  EXPECT_FALSE(FIRST_SHOW.load());
}

// The log is cut down to the steps whose order matters. The hot key is registered before the
// window exists, and the state file is read twice before the show, so the geometry is settled
// before the window becomes visible. The three spawns follow the show.
TEST_F(SetupTest, StepOrder) {
  ASSERT_TRUE(setup(app, false).ok());
  std::vector<std::string> steps;
  for (const auto& l : p.log)
    if (l.rfind("hotkey_register", 0) == 0 || l.rfind("window_build", 0) == 0 || l.rfind("fs_read", 0) == 0 ||
        l == "window.show" || l == "thread_spawn")
      steps.push_back(l);
  EXPECT_EQ(steps, (std::vector<std::string>{"fs_read /home/u/.config/kr.omsel.desktop/hotkey.txt",
                                             "hotkey_register ctrl+Space", "window_build main",
                                             "fs_read /home/u/.config/kr.omsel.desktop/.window-state.json",
                                             "fs_read /home/u/.config/kr.omsel.desktop/.window-state.json",
                                             "window.show", "thread_spawn", "thread_spawn", "thread_spawn"}));
}

TEST_F(SetupTest, WindowFailureIsSetupsError) {
  p.fail_ops.insert("window_build");
  Status s = setup(app, false);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "window refused");
  EXPECT_EQ(p.hotkeys.size(), 1u) << "nothing made earlier is undone";
  EXPECT_TRUE(p.threads.empty());
}

TEST_F(SetupTest, HeldShortcutDoesNotStopSetup) {
  // The refusal is keyed by the shortcut's text; setup reports it on one stderr line and goes on
  // without a hot key.
  p.refuse["ctrl+Space"] = "held";
  ASSERT_TRUE(setup(app, false).ok());
  EXPECT_TRUE(p.hotkeys.empty());
  EXPECT_TRUE(p.fake_window("main"));
  ASSERT_EQ(p.stderr_lines.size(), 1u);
}

TEST_F(SetupTest, RefusedTimerThreadIsNotAnError) {
  p.thread_spawn_fails = true;
  EXPECT_TRUE(setup(app, true).ok());
}

TEST_F(SetupTest, WindowStateRoundTrip) {
  ASSERT_TRUE(setup(app, true).ok());
  auto w = p.fake_window("main");
  w->position = {1500, -20};
  w->inner = {420, 700};
  // An entry under another label is planted so the save must merge into the file rather than
  // replace it.
  p.files["/home/u/.config/kr.omsel.desktop/.window-state.json"] = R"({"other":{"x":1,"y":2,"width":3,"height":4}})";
  ASSERT_TRUE(window_state_save(app).ok());
  const std::string& saved = p.files["/home/u/.config/kr.omsel.desktop/.window-state.json"];
  // Matches the exact text, so key order and the absence of spaces are part of the check; the
  // numbers are plain integers, as the strict reader requires.
  EXPECT_NE(saved.find(R"("main":{"width":420,"height":700,"x":1500,"y":-20})"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"("other")"), std::string::npos) << "other windows' entries are kept";
  // A new window starts at 380 x 640, so 420 x 700 can come only from the file.
  auto fresh = std::make_shared<FakeWindow>(p, main_window_attributes(false));
  window_state_restore(app, *fresh);
  EXPECT_EQ(fresh->inner, (PhysSize{420, 700}));
  EXPECT_EQ(fresh->position, (PhysPos{1500, -20}));
}

TEST_F(SetupTest, DamagedWindowStateIsIgnored) {
  for (std::string text : {"{", "[]", R"({"main":{"x":1,"y":2,"width":3.5,"height":4}})",
                           R"({"main":{"x":1,"y":2,"width":0,"height":4}})", R"({"main":"x"})"}) {
    p.files["/home/u/.config/kr.omsel.desktop/.window-state.json"] = text;
    auto fresh = std::make_shared<FakeWindow>(p, main_window_attributes(false));
    window_state_restore(app, *fresh);
    // One bad field voids the whole entry: a width of 3.5 or 0 also discards the valid height 4.
    EXPECT_EQ(fresh->inner, (PhysSize{380, 640})) << text;
  }
}

struct BridgeTest : SetupTest {
  void SetUp() override {
    SetupTest::SetUp();
    // Stands in for the program's own commands. Returning false means the command is not known
    // here, which leaves the answer to the router.
    builder.commands = [this](Application&, BridgeCall& call) {
      if (call.command != "echo") return false;
      call.answer(call.args_json);
      return true;
    };
    ASSERT_TRUE(setup(app, false).ok());
    p.on_bridge_call([this](BridgeCall c) { route_bridge_call(app, builder, std::move(c)); });
  }
  // The defaults describe an admitted caller, so a test changes just the property it is about. The
  // optional tells whether an answer came and the Result whether it succeeded, hence the double
  // dereference where success is expected.
  std::optional<Result<std::string>> call(const std::string& cmd, const std::string& args = "{}",
                                          bool main_frame = true, const std::string& uri = "tivra://app/index.html",
                                          const std::string& label = "main") {
    BridgeCall c;
    c.command = cmd;
    c.args_json = args;
    c.main_frame = main_frame;
    c.page_uri = uri;
    c.window_label = label;
    return p.bridge(std::move(c));
  }
  Builder builder;
};

TEST_F(BridgeTest, OnlyTheTopFrameOfOurOwnPagesIsAdmitted) {
  EXPECT_EQ(**call("echo", R"({"a":1})"), R"({"a":1})");
  // A subframe is refused even on our own page, and a top frame is refused on a foreign, blank or
  // empty address.
  for (auto [main_frame, uri] : std::vector<std::pair<bool, std::string>>{
           {false, "tivra://app/index.html"}, {true, "https://example.com/"}, {true, "about:blank"}, {true, ""}}) {
    auto r = call("echo", "{}", main_frame, uri);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->ok()) << uri;
    r = call("plugin:window|hide", "{}", main_frame, uri);
    EXPECT_FALSE(r->ok()) << uri;
  }
  EXPECT_TRUE(p.fake_window("main")->visible) << "a refused hide hid nothing";
}

TEST_F(BridgeTest, WindowOperationsWithinThePermissionTable) {
  auto w = p.fake_window("main");
  EXPECT_EQ(**call("plugin:window|is_always_on_top"), "true");
  EXPECT_EQ(**call("plugin:window|set_always_on_top", R"({"label":"main","value":false})"), "null");
  EXPECT_FALSE(w->always_on_top);
  // The value must be a JSON boolean; the string is refused instead of being converted.
  EXPECT_FALSE(call("plugin:window|set_always_on_top", R"({"value":"no"})")->ok());
  EXPECT_EQ(**call("plugin:window|minimize"), "null");
  EXPECT_TRUE(w->minimized);
  EXPECT_EQ(**call("plugin:window|start_dragging"), "null");
  EXPECT_EQ(**call("plugin:event|listen", R"({"event":"om-sel://shown"})"), "null");
  EXPECT_FALSE(call("plugin:window|close")->ok()) << "not granted";
  EXPECT_FALSE(call("plugin:clipboard-manager|read_text")->ok()) << "not granted";
  // Sent from a window labelled other. The same command from main succeeds next, so the label
  // alone caused the refusal.
  EXPECT_FALSE(call("plugin:window|hide", "{}", true, "tivra://app/index.html", "other")->ok());
  EXPECT_EQ(**call("plugin:window|hide"), "null");
  EXPECT_FALSE(w->visible);
}

TEST_F(BridgeTest, UnknownCommandFails) {
  auto r = call("Get_Hotkey");
  // An answer must arrive even for a name that no handler takes; without it the page's call would
  // stay open.
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->ok());
}

}  // namespace
}  // namespace tivra::host
