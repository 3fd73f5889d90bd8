// The tray icon on the fake platform: the picture by the primary monitor's scale, the drawn
// pictures themselves, the build order with its fixed texts and failures, and the events.
#include <gtest/gtest.h>

#include <cmath>

#include "app/flags.h"
#include "app/setup.h"
#include "app/tray.h"
#include "platform/fake/fake_platform.h"

namespace tivra::host {
namespace {

struct TrayTest : ::testing::Test {
  void SetUp() override {
    reset_flags();
    app.window_state_file = ".window-state.json";
    // The cast is valid because FakePlatform builds its own FakeWindow; the tests need that type
    // to set and read visible and focused directly.
    win = std::static_pointer_cast<FakeWindow>(*p.window_build(main_window_attributes(false)));
  }
  FakePlatform p;
  Application app{p};
  std::shared_ptr<FakeWindow> win;
};

TEST(TrayIcon, SideByScale) {
  struct Case {
    double scale;
    uint32_t side;
  } cases[] = {{1.0, 16},  {1.12, 16},  {1.125, 20}, {1.25, 20}, {1.3749, 20}, {1.375, 24},
               {1.5, 24},  {1.7499, 24}, {1.75, 32}, {2.5, 32},  {2.74, 32},   {2.75, 48},
               {3.0, 48},  {0.0, 16},   {-2.0, 16},  {NAN, 16},  {INFINITY, 48}};
  for (const auto& c : cases) EXPECT_EQ(tray_icon_side(c.scale), c.side) << c.scale;
}

TEST(TrayIcon, FivePicturesOfTheMascot) {
  const uint32_t sides[] = {16, 20, 24, 32, 48};
  ASSERT_EQ(TRAY_ICONS.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const TrayPicture& pic = TRAY_ICONS[i];
    SCOPED_TRACE(pic.side);
    ASSERT_EQ(pic.side, sides[i]);
    // Four bytes per pixel, row after row: in the 16 picture, x 1 and y 2 give (2 * 16 + 1) * 4 =
    // 132. The cast keeps the product in size_t.
    auto px = [&](uint32_t x, uint32_t y) { return pic.rgba + (size_t(y) * pic.side + x) * 4; };
    auto colour = [](const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; };
    // transparent around the drawing
    for (uint32_t c : {0u, pic.side - 1})
      for (uint32_t r : {0u, pic.side - 1}) EXPECT_EQ(px(c, r)[3], 0) << c << "," << r;
    // the outline, the cream upper part and the blue lower part are there, fully opaque
    int outline = 0, cream = 0, blue = 0;
    for (uint32_t y = 0; y < pic.side; ++y)
      for (uint32_t x = 0; x < pic.side; ++x) {
        if (px(x, y)[3] != 255) continue;
        uint32_t c = colour(px(x, y));
        outline += c == 0x2B2422;
        cream += c == 0xFFFCF4 && y < pic.side / 2;
        blue += c == 0x4A88DE && y > pic.side / 2;
      }
    EXPECT_GT(outline, 0);
    EXPECT_GT(cream, 0);
    EXPECT_GT(blue, 0);
    // standing on its point: the bottom rows are narrower than the middle ones
    auto width = [&](uint32_t y) {
      int n = 0;
      for (uint32_t x = 0; x < pic.side; ++x) n += px(x, y)[3] > 127;
      return n;
    };
    // Rows by integer division: for side 16 these are row 14 and row 6. Pixels with an alpha of
    // 127 or less do not widen a row.
    EXPECT_LT(width(pic.side * 7 / 8), width(pic.side * 2 / 5));
    // two eyes: dark, left and right of the middle, in the upper part
    uint32_t eye_y = uint32_t(std::lround(pic.side * 0.39 - 0.5));
    // For side 16, 16 * 0.39 - 0.5 = 5.74 rounds to row 6, and the pixel checked is column 8;
    // subtracting 0.5 turns a position in the drawing into the index of the pixel centred there.
    EXPECT_EQ(colour(px(pic.side / 2, eye_y)), 0xFFFCF4u) << "between the eyes";
  }
}

TEST_F(TrayTest, PictureByThePrimaryMonitorsScale) {
  struct Case {
    std::optional<Result<std::optional<Monitor>>> primary;
    uint32_t side;
  } cases[] = {
      {std::nullopt, 16},
      {Result<std::optional<Monitor>>(Err{"no display"}), 16},
      {std::optional<Monitor>(Monitor{{}, {}, 1.5}), 24},
      {std::optional<Monitor>(Monitor{{}, {}, 3.0}), 48},
      {std::optional<Monitor>(Monitor{{}, {}, NAN}), 16},
  };
  for (const auto& c : cases) {
    p.primary = c.primary;
    // A missing answer, a failed query and an unusable scale end with the 16 picture instead of an
    // error, so trouble with the monitor does not stop the tray from being built.
    RgbaImage img = tray_icon_for_scale(app);
    EXPECT_EQ(img.width, c.side);
    EXPECT_EQ(img.height, c.side);
    EXPECT_EQ(img.rgba.size(), size_t(c.side) * c.side * 4);
  }
}

TEST_F(TrayTest, BuildOrderAndFixedTexts) {
  HOTKEY_INDEX.exchange(2);  // Alt+Space chosen: the texts still name Ctrl+Space
  p.primary = std::optional<Monitor>(Monitor{{}, {}, 1.25});
  ASSERT_TRUE(build_tray(app).ok());
  std::vector<std::string> steps;
  for (const auto& l : p.log)
    if (l.rfind("menu_", 0) == 0 || l.rfind("tray_", 0) == 0 || l == "monitor_primary") steps.push_back(l);
  // The items exist before the menu, and the menu before the icon that carries it; the monitor is
  // asked just before the icon is built because its scale picks the picture, here 1.25 and so 20.
  EXPECT_EQ(steps, (std::vector<std::string>{"menu_item_new show", "menu_item_new quit", "menu_separator",
                                             "menu_new_with_items", "monitor_primary", "tray_build main"}));
  ASSERT_TRUE(p.tray.has_value());
  const TrayConfig& t = *p.tray;
  EXPECT_EQ(t.id, "main");
  EXPECT_EQ(t.tooltip, "티브라 — Ctrl+Space");
  EXPECT_FALSE(t.menu_on_left_click);
  EXPECT_EQ(t.icon.width, 20u);
  ASSERT_EQ(t.menu.items.size(), 3u);
  EXPECT_EQ(t.menu.items[0].id, "show");
  EXPECT_EQ(t.menu.items[0].label, "열기 / 숨기기  (Ctrl+Space)");
  // Length in UTF-8 bytes: five Hangul syllables of 3 bytes make 15 and the 17 ASCII characters,
  // both blanks before the bracket included, bring it to 32.
  EXPECT_EQ(t.menu.items[0].label.size(), 32u);
  EXPECT_TRUE(t.menu.items[1].separator);
  EXPECT_EQ(t.menu.items[2].id, "quit");
  EXPECT_EQ(t.menu.items[2].label, "종료");
  for (size_t i : {0u, 2u}) {
    EXPECT_TRUE(t.menu.items[i].enabled);
    EXPECT_FALSE(t.menu.items[i].accelerator.has_value());
    EXPECT_FALSE(t.menu.items[i].separator);
  }
}

TEST_F(TrayTest, FirstFailureEndsTheBuild) {
  const std::vector<std::string> all = {"menu_item_new show", "menu_item_new quit", "menu_separator",
                                        "menu_new_with_items", "monitor_primary", "tray_build main"};
  struct Case {
    const char* op;
    const char* error;
    size_t steps;  // how many of `all` ran
  } cases[] = {
      {"menu_item_new:show", "menu item refused", 1}, {"menu_item_new:quit", "menu item refused", 2},
      {"menu_separator", "separator refused", 3},     {"menu_new_with_items", "menu refused", 4},
      {"tray_build", "tray icon refused", 6},
  };
  for (const auto& c : cases) {
    // A new platform for each case: the log is compared whole, and the fixture's own log already
    // holds the window built in SetUp.
    FakePlatform fp;
    Application a{fp};
    fp.fail_ops.insert(c.op);
    Status s = build_tray(a);
    ASSERT_FALSE(s.ok()) << c.op;
    EXPECT_EQ(s.error(), c.error);
    // The refused call is logged too, so a failure at the first item gives one step. The monitor
    // has no case of its own, as its failure is not fatal; a refused tray_build therefore shows
    // six.
    EXPECT_EQ(fp.log, std::vector<std::string>(all.begin(), all.begin() + long(c.steps))) << c.op;
    EXPECT_FALSE(fp.tray.has_value());
  }
}

TEST_F(TrayTest, MenuEvents) {
  ASSERT_TRUE(build_tray(app).ok());
  auto& on_menu = p.tray->on_menu;
  win->visible = false;
  on_menu("show");
  EXPECT_TRUE(win->visible) << "shown while hidden";
  ASSERT_EQ(p.events.size(), 1u);
  EXPECT_EQ(p.events[0].second, R"({"hotkey":true,"clip":null})") << "the toggle's show";
  // The toggle hides a window that is both visible and focused, so focus has to be set before the
  // second show.
  win->focused = true;
  on_menu("show");
  EXPECT_FALSE(win->visible) << "hidden while visible and focused";
  for (const char* other : {"Show", "show ", "quit ", "QUIT", "", "main"}) on_menu(other);
  EXPECT_FALSE(win->visible);
  EXPECT_FALSE(p.exit_code.has_value()) << "other identifiers do nothing";
  on_menu("quit");
  EXPECT_EQ(p.exit_code, 0);
}

TEST_F(TrayTest, OnlyALeftButtonReleaseTogglesFromTheIcon) {
  ASSERT_TRUE(build_tray(app).ok());
  auto& on_icon = p.tray->on_icon;
  // The pointer events carry the left button and the released state too, so the handler must look
  // at the kind as well as the other two fields.
  const TrayEvent ignored[] = {
      {TrayEventKind::Click, MouseButton::Left, ButtonState::Down},
      {TrayEventKind::Click, MouseButton::Right, ButtonState::Up},
      {TrayEventKind::Click, MouseButton::Right, ButtonState::Down},
      {TrayEventKind::Click, MouseButton::Middle, ButtonState::Up},
      {TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Up},
      {TrayEventKind::Enter, MouseButton::Left, ButtonState::Up},
      {TrayEventKind::Move, MouseButton::Left, ButtonState::Up},
      {TrayEventKind::Leave, MouseButton::Left, ButtonState::Up},
  };
  for (const TrayEvent& e : ignored) on_icon(e);
  EXPECT_FALSE(win->visible);
  EXPECT_TRUE(p.events.empty());
  on_icon({TrayEventKind::Click, MouseButton::Left, ButtonState::Up});
  EXPECT_TRUE(win->visible);
  EXPECT_EQ(p.events.size(), 1u);
}

}  // namespace
}  // namespace tivra::host
