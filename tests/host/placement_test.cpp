// Where window "main" goes: the saved geometry read strictly from ".window-state.json", the
// on-screen test with one and several monitors, the start-up placement, the pending placement,
// the first-show fix-up and the window events (resize, close request, focus).
#include <gtest/gtest.h>

#include "app/flags.h"
#include "app/geometry.h"
#include "app/setup.h"
#include "app/window_state.h"
#include "platform/fake/fake_platform.h"

namespace tivra::host {
namespace {

// Runs the window placement code against a fake platform and checks where the window ends up and
// which operations were logged. The tests write or erase the saved state, call a placement
// function or send a window event, then read the fake window's fields, the process-wide flags and
// the log. OFF_SCREEN and REPOSITION_PENDING carry the start-up decision on to the first-show
// fix-up and the resize handler. Loops that depend on flags or window fields set them afresh,
// because both outlive a round.
const std::string kState = "/home/u/.config/kr.omsel.desktop/.window-state.json";
// Full rectangle first, then the work area, which ends 40 pixels higher; the on-screen test uses
// the first and the default placement the second.
const Monitor kFhd{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};

// Nothing is validated here, so a test can also write sizes the reader must refuse, such as the
// width 0 used below.
std::string state(long long x, long long y, long long w, long long h) {
  return "{\"main\":{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"width\":" + std::to_string(w) +
         ",\"height\":" + std::to_string(h) + "}}";
}

struct PlacementTest : ::testing::Test {
  void SetUp() override {
    // The flags are process-wide, so values left by an earlier test in the same run would
    // otherwise leak into this one.
    reset_flags();
    app.window_state_file = ".window-state.json";
    win = std::static_pointer_cast<FakeWindow>(*p.window_build(main_window_attributes(false)));
    p.primary = std::optional<Monitor>(kFhd);
    p.monitors = std::vector<Monitor>{kFhd};
    p.log.clear();
  }
  // Must stay above app, which is constructed from it; members are built in declaration order.
  FakePlatform p;
  Application app{p};
  std::shared_ptr<FakeWindow> win;
};

TEST_F(PlacementTest, SavedGeometryIsReadStrictly) {
  using G = std::optional<SavedGeometry>;
  // Accepted are integers in the int64 range, whatever the key order, with extra keys allowed and
  // sizes of at least 1. Refused are fractions and exponents even where the value is whole (380.0,
  // 3.8e2), 9223372036854775808, which is one past INT64_MAX, and a bad UTF-8 byte outside main,
  // which spoils the whole file. That last row is an ordinary literal because a raw string would
  // keep the escape as text.
  struct Case {
    std::optional<std::string> text;  // none: no file
    G want;
  } cases[] = {
      {R"({"main":{"x":1500,"y":-20,"width":420,"height":700}})", SavedGeometry{1500, -20, 420, 700}},
      {R"({"other":1,"main":{"height":1,"width":1,"y":0,"x":0,"maximized":false}})", SavedGeometry{0, 0, 1, 1}},
      {R"({"main":{"x":-9223372036854775808,"y":9223372036854775807,"width":5,"height":5}})",
       SavedGeometry{INT64_MIN, INT64_MAX, 5, 5}},
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"{", std::nullopt},
      {"[]", std::nullopt},
      {"null", std::nullopt},
      {R"({"other":{"x":0,"y":0,"width":380,"height":640}})", std::nullopt},
      {R"({"main":null})", std::nullopt},
      {R"({"main":[0,0,380,640]})", std::nullopt},
      {R"({"main":{"x":0,"y":0,"width":380.0,"height":640}})", std::nullopt},
      {R"({"main":{"x":0,"y":0,"width":3.8e2,"height":640}})", std::nullopt},
      {R"({"main":{"x":1e0,"y":0,"width":380,"height":640}})", std::nullopt},
      {R"({"main":{"x":"0","y":0,"width":380,"height":640}})", std::nullopt},
      {R"({"main":{"x":null,"y":0,"width":380,"height":640}})", std::nullopt},
      {R"({"main":{"y":0,"width":380,"height":640}})", std::nullopt},
      {R"({"main":{"x":9223372036854775808,"y":0,"width":380,"height":640}})", std::nullopt},
      {R"({"main":{"x":0,"y":0,"width":0,"height":640}})", std::nullopt},
      {R"({"main":{"x":0,"y":0,"width":380,"height":-1}})", std::nullopt},
      {std::string("{\"main\":{\"x\":0,\"y\":0,\"width\":380,\"height\":640},\"n\":\"\xff\"}"), std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.text) p.files[kState] = *c.text;
    else p.files.erase(kState);
    EXPECT_EQ(saved_geometry(app), c.want) << (c.text ? *c.text : "(no file)");
  }
  // A good file is put back first, so the refused read is the sole reason for the empty result.
  p.files[kState] = state(1, 2, 3, 4);
  p.unreadable.insert(kState);
  EXPECT_EQ(saved_geometry(app), std::nullopt) << "unreadable";
  p.unreadable.clear();
  p.config.reset();
  EXPECT_EQ(saved_geometry(app), std::nullopt) << "no configuration directory";
}

TEST(OnScreen, TopBandAndOverlapWithOneAndSeveralMonitors) {
  // Sits right of kFhd and 200 pixels higher, covering y -200 to 824, so a negative y can be on
  // screen.
  const Monitor right{{1920, -200, 1280, 1024}, {1920, -200, 1280, 984}, 1.25};
  // A position counts when one monitor's full rectangle holds the window's top 48 rows and at
  // least 160 pixels of its width. For the band, 1032 + 48 = 1080 just fits and 1033 + 48 = 1081
  // does not; for the width, 1920 - 1760 = 160 passes and 1920 - 1761 = 159 fails. In the row
  // across both monitors, x 1800 overlaps kFhd by 120 and the second by 260, so the second lets it
  // pass.
  struct Case {
    const char* name;
    SavedGeometry g;
    std::vector<Monitor> monitors;
    bool on;
  } cases[] = {
      {"plainly inside", {1522, 382, 380, 640}, {kFhd}, true},
      {"top edge on the monitor's top", {100, 0, 380, 640}, {kFhd}, true},
      {"top edge 1 pixel above", {100, -1, 380, 640}, {kFhd}, false},
      {"top band ends on the bottom", {100, 1032, 380, 640}, {kFhd}, true},
      {"top band 1 pixel lower", {100, 1033, 380, 640}, {kFhd}, false},
      {"overlap 160 at the right", {1760, 100, 380, 640}, {kFhd}, true},
      {"overlap 159 at the right", {1761, 100, 380, 640}, {kFhd}, false},
      {"overlap 160 at the left", {-220, 100, 380, 640}, {kFhd}, true},
      {"overlap 159 at the left", {-221, 100, 380, 640}, {kFhd}, false},
      {"narrower than 160", {100, 100, 159, 640}, {kFhd}, false},
      {"work area does not count: full rectangle does", {100, 1050, 380, 640}, {kFhd}, false},
      {"on the second monitor only", {2000, -100, 380, 640}, {kFhd, right}, true},
      {"above the second monitor's top", {2000, -201, 380, 640}, {kFhd, right}, false},
      {"across both, first one decides", {1800, 100, 380, 640}, {kFhd, right}, true},
      {"no monitors", {0, 0, 380, 640}, {}, false},
      {"extreme numbers do not wrap", {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX}, {kFhd}, false},
      {"extreme negative position", {INT64_MIN, 0, INT64_MAX, 640}, {kFhd}, false},
  };
  // INT64_MAX plus a width would overflow a 64-bit sum, and a wrapped edge could land back inside
  // the monitor; INT64_MIN + INT64_MAX = -1 ends left of it.
  for (const auto& c : cases) EXPECT_EQ(on_screen(c.g, c.monitors), c.on) << c.name;
}

TEST_F(PlacementTest, StartWithoutUsableStateGoesBottomRightByTheDefaultSize) {
  // Three kinds of unusable state: no file, no main entry, and a width of 0, which makes the whole
  // entry void.
  for (std::optional<std::string> text : {std::optional<std::string>(), std::optional<std::string>("{}"),
                                          std::optional<std::string>(state(0, 0, 0, 640))}) {
    reset_flags();
    p.log.clear();
    if (text) p.files[kState] = *text;
    else p.files.erase(kState);
    win->scale = 1.25;
    win->position = {5, 5};
    p.primary = std::optional<Monitor>(Monitor{{0, 0, 2400, 1350}, {0, 0, 2400, 1300}, 1.25});
    initial_placement(app);
    EXPECT_TRUE(OFF_SCREEN.load());
    EXPECT_TRUE(REPOSITION_PENDING.load()) << "until the first resize or the fix-up";
    EXPECT_EQ(p.count("window.set_inner_size"), 0) << "no saved size is applied";
    // 380 x 640 at 1.25 is 475 x 800. In the 2400 x 1300 work area that leaves 1925 and 500, and
    // the window stands 22 pixels in from both edges: 1903 and 478.
    EXPECT_EQ(win->position, (PhysPos{1903, 478})) << "placed by 475 x 800 at scale 1.25";
  }
}

TEST_F(PlacementTest, SavedPositionOnScreenKeepsItAndAppliesOnlyTheSize) {
  // Set beforehand so that the check below tells a flag left alone from one that was cleared.
  REPOSITION_PENDING.exchange(true);
  p.files[kState] = state(1000, 300, 420, 700);
  win->position = {1000, 300};  // restored by the store
  initial_placement(app);
  EXPECT_FALSE(OFF_SCREEN.load());
  EXPECT_TRUE(REPOSITION_PENDING.load()) << "untouched";
  EXPECT_EQ(win->inner, (PhysSize{420, 700}));
  EXPECT_EQ(p.count("window.set_position"), 0);
}

TEST_F(PlacementTest, SavedPositionOffScreenGetsTheSizeButTheDefaultPlacement) {
  struct Case {
    const char* name;
    std::string text;
    // Three states: none uses the kFhd list, a Result with an error makes the query fail, and an
    // empty list is a successful answer with no monitor.
    std::optional<Result<std::vector<Monitor>>> monitors;
    PhysSize size;
    PhysPos at;  // by the default 380 x 640; the outer width beyond it reads as a border
  } cases[] = {
      {"on no monitor", state(5000, 300, 420, 700), std::nullopt, {420, 700}, {1503, 382}},
      {"monitor list fails", state(1000, 300, 420, 700), Result<std::vector<Monitor>>(Err{"no display"}),
       {420, 700}, {1503, 382}},
      {"no monitors at all", state(1000, 300, 420, 700), std::vector<Monitor>{}, {420, 700}, {1503, 382}},
      {"50 x 60 is too narrow to count and is requested as 100 x 100", state(1000, 300, 50, 60), std::nullopt,
       {100, 100}, {1522, 382}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_flags();
    p.monitors = c.monitors ? *c.monitors : std::vector<Monitor>{kFhd};
    p.files[kState] = c.text;
    win->inner = {380, 640};
    win->fail = {{"scale_factor", "gone"}};  // counts as 1.0
    initial_placement(app);
    EXPECT_TRUE(OFF_SCREEN.load());
    EXPECT_TRUE(REPOSITION_PENDING.load());
    EXPECT_EQ(win->inner, c.size) << "the saved size";
    // For the 100 x 100 row the default size still decides: 1920 - 380 - 18 = 1522 and 1040 - 640
    // - 18 = 382. That row is off screen because 50 is below the 160 pixels of overlap needed.
    EXPECT_EQ(win->position, c.at);
  }
}

TEST_F(PlacementTest, NoMainWindowTouchesNoFlag) {
  FakePlatform empty;
  Application a{empty};
  a.window_state_file = ".window-state.json";
  initial_placement(a);
  EXPECT_FALSE(OFF_SCREEN.load());
  EXPECT_FALSE(REPOSITION_PENDING.load());
  // The window is looked up before the state file is read, so nothing is read without one.
  EXPECT_EQ(empty.count("fs_read"), 0);
}

TEST_F(PlacementTest, PendingPlacementIsTakenByOneResizeEvent) {
  p.on_window_event([this](Window& w, WindowEvent& e) { on_window_event(app, w, e); });
  initial_placement(app);  // no file: pending
  win->inner = {500, 700};
  win->position = {0, 0};
  p.send_window_event("main", WindowEvent{WindowEventKind::Resized, {500, 700}});
  // 1920 - 500 - 18 = 1402 and 1040 - 700 - 18 = 322; the default 380 x 640 would have given 1522
  // and 382.
  EXPECT_EQ(win->position, (PhysPos{1402, 322})) << "placed by its real inner size";
  EXPECT_FALSE(REPOSITION_PENDING.load());
  win->position = {0, 0};
  p.send_window_event("main", WindowEvent{WindowEventKind::Resized, {500, 700}});
  EXPECT_EQ(win->position, (PhysPos{0, 0})) << "resizes never move the window again";
}

TEST_F(PlacementTest, FixupAfterTheFirstShow) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    uint8_t cols;
    bool off_screen;
    PhysSize size;
    PhysPos at;
  } cases[] = {
      {"saved size again, no columns, on screen", state(1000, 300, 420, 700), 0, false, {420, 700}, {1000, 300}},
      {"saved size then two columns", state(1000, 300, 420, 700), 2, false, {840, 700}, {580, 300}},
      {"off screen: placed by its inner size", std::nullopt, 0, true, {380, 640}, {1522, 382}},
      {"off screen with one column of a two-column window", std::nullopt, 1, true, {380, 640}, {1522, 382}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_flags();
    p.log.clear();
    if (c.text) p.files[kState] = *c.text;
    else p.files.erase(kState);
    // The one-column row starts at the two-column width of 840, so the result 380 proves the
    // narrowing.
    win->inner = c.cols == 1 ? PhysSize{840, 640} : PhysSize{380, 640};
    win->position = {1000, 300};
    win->monitor = kFhd;
    COLS.exchange(c.cols);
    OFF_SCREEN.exchange(c.off_screen);
    first_show_fixup(app);
    EXPECT_EQ(p.log.front(), "sleep_ms 500");
    EXPECT_EQ(win->inner, c.size);
    // Two columns keep the right edge: 1000 + 420 = 1420, and 1420 - 840 = 580.
    EXPECT_EQ(win->position, c.at);
    EXPECT_FALSE(REPOSITION_PENDING.load());
  }
}

TEST_F(PlacementTest, FixupWithoutWindowEndsAfterItsSleep) {
  FakePlatform empty;
  Application a{empty};
  OFF_SCREEN.exchange(true);
  first_show_fixup(a);
  // The whole log is compared, so the fix-up must stop after the lookup even with OFF_SCREEN set.
  EXPECT_EQ(empty.log, std::vector<std::string>{"sleep_ms 500"});
}

TEST_F(PlacementTest, CloseRequestHidesAndSaves) {
  p.on_window_event([this](Window& w, WindowEvent& e) { on_window_event(app, w, e); });
  for (bool hide_fails : {false, true}) {
    p.files.erase(kState);
    win->visible = true;
    win->fail.clear();
    if (hide_fails) win->fail["hide"] = "x";
    WindowEvent e = p.send_window_event("main", WindowEvent{WindowEventKind::CloseRequested});
    EXPECT_TRUE(e.prevent_close) << "a close request never closes";
    // A failed hide leaves the window visible, yet the save below must still happen.
    EXPECT_EQ(win->visible, hide_fails);
    EXPECT_EQ(p.files.count(kState), 1u) << "the geometry is saved";
    EXPECT_TRUE(p.fake_window("main")) << "not destroyed";
  }
}

TEST_F(PlacementTest, FocusAndResizeEvents) {
  p.on_window_event([this](Window& w, WindowEvent& e) { on_window_event(app, w, e); });
  win->monitor = kFhd;
  struct Case {
    const char* name;
    WindowEventKind kind;
    uint8_t cols;
    bool minimized, maximized;
    const char* failing;
    // The order matters where two columns are applied: the window moves left before it grows, from
    // 1460 to 1000, because the right edge stays at 1460 + 380 = 1840 = 1000 + 840. With one
    // column the width is 380 already, so the log stops after inner_size with no resize.
    std::vector<std::string> ops;  // window operations in order
  } cases[] = {
      {"focus, no columns asked: only the attention request", WindowEventKind::Focused, 0, false, false, nullptr,
       {"window.end_attention_request"}},
      {"focus while minimized keeps the width", WindowEventKind::Focused, 2, true, false, nullptr,
       {"window.end_attention_request", "window.is_minimized"}},
      {"focus applies the columns", WindowEventKind::Focused, 2, false, false, nullptr,
       {"window.end_attention_request", "window.is_minimized", "window.scale_factor", "window.set_min_size",
        "window.inner_size", "window.outer_position", "window.outer_size", "window.current_monitor",
        "window.set_position 1000 0", "window.inner_size", "window.set_inner_size 840 640", "window.inner_size"}},
      {"a failed minimized query counts as not minimized", WindowEventKind::Focused, 1, false, false,
       "is_minimized", {"window.end_attention_request", "window.is_minimized", "window.scale_factor",
                        "window.set_min_size", "window.inner_size"}},
      {"a failed attention request changes nothing", WindowEventKind::Focused, 0, false, false,
       "end_attention_request", {"window.end_attention_request"}},
      {"resize of a maximized window unmaximizes it", WindowEventKind::Resized, 0, false, true, nullptr,
       {"window.is_maximized", "window.unmaximize"}},
      {"resize of a normal window", WindowEventKind::Resized, 0, false, false, nullptr, {"window.is_maximized"}},
      {"failed maximized query skips the unmaximize", WindowEventKind::Resized, 0, false, true, "is_maximized",
       {"window.is_maximized"}},
      {"focus lost: nothing", WindowEventKind::FocusLost, 2, false, false, nullptr, {}},
      {"moved: nothing", WindowEventKind::Moved, 2, false, false, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_flags();
    COLS.exchange(c.cols);
    win->inner = {380, 640};
    win->position = {1460, 0};
    win->minimized = c.minimized;
    win->maximized = c.maximized;
    win->fail.clear();
    if (c.failing) win->fail[c.failing] = "x";
    p.log.clear();
    p.send_window_event("main", WindowEvent{c.kind});
    std::vector<std::string> ops;
    for (const auto& l : p.log)  // the fake logs the two actions with their values, and again bare
      if (l.rfind("window.", 0) == 0 && l != "window.set_position" && l != "window.set_inner_size") ops.push_back(l);
    EXPECT_EQ(ops, c.ops);
    if (c.maximized && !c.failing) EXPECT_FALSE(win->maximized);
  }
}

}  // namespace
}  // namespace tivra::host
