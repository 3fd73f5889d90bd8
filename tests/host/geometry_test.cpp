// Window geometry on the fake platform: the conversions at the common scales, the column
// switch that keeps the right edge, the bottom-right placement, the self-checking size setter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/flags.h"
#include "app/geometry.h"
#include "app/setup.h"
#include "platform/fake/fake_platform.h"

namespace tivra::host {
namespace {

// PhysRect is x, y, width, height: the work area {60, 0, 1860, 1040} ends at 60 + 1860 = 1920, not
// at 1860.
Monitor monitor(PhysRect full, PhysRect work, double scale) { return Monitor{full, work, scale}; }

// p is declared before app, which is built on it, and so outlives it. The flags are shared between
// tests and have to be reset for each, and the log is cleared once the window is built so that
// counts start with the test's own calls.
struct GeometryTest : ::testing::Test {
  void SetUp() override {
    reset_flags();
    win = std::static_pointer_cast<FakeWindow>(*p.window_build(main_window_attributes(false)));
    p.log.clear();
  }
  // The window operations that were carried out, in order.
  std::vector<std::string> moves() const {
    std::vector<std::string> out;
    for (const auto& l : p.log)
      if (l.rfind("window.set_position ", 0) == 0 || l.rfind("window.set_inner_size ", 0) == 0) out.push_back(l);
    return out;
  }
  FakePlatform p;
  Application app{p};
  std::shared_ptr<FakeWindow> win;
};

TEST(Conversions, LogicalConstantsAtTheCommonScales) {
  // Each value is the logical length times the scale, then rounded: 340 x 1.375 = 467.5 gives 468.
  struct Case {
    double scale;
    uint32_t one, two, min_one, min_two, default_w, default_h;
    int32_t margin;
  } cases[] = {
      {1.0, 380, 840, 340, 760, 380, 640, 16},
      {1.25, 475, 1050, 425, 950, 475, 800, 20},
      {1.375, 523, 1155, 468, 1045, 523, 880, 22},  // 522.5 rounds away from zero
      {1.5, 570, 1260, 510, 1140, 570, 960, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(physical_length(col_widths(1).width, c.scale), c.one);
    EXPECT_EQ(physical_length(col_widths(2).width, c.scale), c.two);
    EXPECT_EQ(physical_length(col_widths(1).min_width, c.scale), c.min_one);
    EXPECT_EQ(physical_length(col_widths(2).min_width, c.scale), c.min_two);
    EXPECT_EQ(physical_length(kDefaultInnerWidth, c.scale), c.default_w);
    EXPECT_EQ(physical_length(kDefaultInnerHeight, c.scale), c.default_h);
    EXPECT_EQ(physical_offset(kBottomRightMargin, c.scale), c.margin);
  }
  // A column count the layout doesn't know gets the width of one column. The int(cols) makes a
  // failure print a number, as a uint8_t would print as a character.
  for (uint8_t cols : {0, 1, 3, 255}) EXPECT_EQ(col_widths(cols).width, 380.0) << int(cols);
  EXPECT_EQ(col_widths(2).width, 840.0);
}

TEST(Conversions, RoundingAndSaturation) {
  // Converting a double outside the target's range to an integer is undefined in C++, so limits
  // and NaN have to be dealt with before the cast. Lengths stop at 0 below, while offsets keep
  // their sign.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(physical_length(1, 0.5), 1u);
  EXPECT_EQ(physical_length(1, 0.49), 0u);
  EXPECT_EQ(physical_length(-10, 1), 0u);
  EXPECT_EQ(physical_length(380, nan), 0u);
  EXPECT_EQ(physical_length(1e12, 1), std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(physical_length(380, INFINITY), std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(physical_offset(-1, 0.5), -1) << "half away from zero";
  EXPECT_EQ(physical_offset(16, nan), 0);
  EXPECT_EQ(physical_offset(1e12, 1), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(physical_offset(-1e12, 1), std::numeric_limits<int32_t>::min());
}

TEST_F(GeometryTest, ColumnSwitchKeepsTheRightEdge) {
  const PhysRect fhd{0, 0, 1920, 1080}, fhd_work{0, 0, 1920, 1040};
  // The right edge is x + inner + 2 * frame, cut to the work area; the new x is that edge less the
  // new outer width, but not left of the work area. First row: 1062 + 840 = 1902, and 1902 - 380 =
  // 1522. Framed row: 1100 + 840 + 16 = 1956 is cut to 1920, and 1920 - 396 = 1524. Shrinking sets
  // the size first and growing moves first, so the window doesn't reach past that edge in between.
  struct Case {
    const char* name;
    double scale;
    uint8_t cols;
    uint32_t inner_w, frame;
    int32_t x;
    std::optional<Monitor> mon;
    std::vector<std::string> ops;
    int32_t end_x;
    uint32_t end_w;
  } cases[] = {
      {"two to one, right edge kept", 1.0, 1, 840, 0, 1062, monitor(fhd, fhd_work, 1),
       {"window.set_inner_size 380 640", "window.set_position 1522 500"}, 1522, 380},
      {"one to two past the edge: ends on it", 1.0, 2, 380, 0, 1600, monitor(fhd, fhd_work, 1),
       {"window.set_position 1080 500", "window.set_inner_size 840 640"}, 1080, 840},
      {"one to two, left edge held at the work area", 1.0, 2, 380, 0, 100, monitor(fhd, {60, 0, 1860, 1040}, 1),
       {"window.set_position 60 500", "window.set_inner_size 840 640"}, 60, 840},
      {"no monitor: no limit", 1.0, 2, 380, 0, 100, std::nullopt,
       {"window.set_position -360 500", "window.set_inner_size 840 640"}, -360, 840},
      {"scale 1.25, two to one", 1.25, 1, 1050, 0, 1000, monitor({0, 0, 2400, 1350}, {0, 0, 2400, 1300}, 1.25),
       {"window.set_inner_size 475 640", "window.set_position 1575 500"}, 1575, 475},
      {"scale 1.375, one to two", 1.375, 2, 523, 0, 2000, monitor({0, 0, 2640, 1485}, {0, 0, 2640, 1430}, 1.375),
       {"window.set_position 1368 500", "window.set_inner_size 1155 640"}, 1368, 1155},
      {"scale 1.5 on a second monitor, held at its left edge", 1.5, 2, 570, 0, 1950,
       monitor({1920, 0, 2880, 1620}, {1920, 0, 2880, 1560}, 1.5),
       {"window.set_position 1920 500", "window.set_inner_size 1260 640"}, 1920, 1260},
      {"framed window past the edge shrinks onto it", 1.0, 1, 840, 8, 1100, monitor(fhd, fhd_work, 1),
       {"window.set_inner_size 380 640", "window.set_position 1524 500"}, 1524, 380},
      {"work area of a monitor left of the primary", 1.0, 1, 840, 0, -1500,
       monitor({-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040}, 1),
       {"window.set_inner_size 380 640", "window.set_position -1040 500"}, -1040, 380},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p.log.clear();
    win->scale = c.scale;
    win->inner = {c.inner_w, 640};
    win->frame = c.frame;
    win->position = {c.x, 500};
    win->monitor = c.mon;
    // Summed in 64 bits, because an int32_t x of -1500 added to an unsigned 32-bit width would
    // wrap to a huge positive number.
    int64_t right_before = int64_t(c.x) + c.inner_w + 2 * c.frame;
    ASSERT_TRUE(apply_cols(app, *win, c.cols).ok());
    EXPECT_EQ(moves(), c.ops);
    EXPECT_EQ(win->position, (PhysPos{c.end_x, 500})) << "the top edge stays";
    EXPECT_EQ(win->inner, (PhysSize{c.end_w, 640})) << "the inner height stays";
    // The minimum size stays logical: at scale 1.375 two columns still set 760, while inner sizes
    // and positions are physical.
    EXPECT_EQ(win->min_width, col_widths(c.cols).min_width);
    EXPECT_EQ(win->min_height, 480.0);
    int64_t right_after = int64_t(win->position.x) + win->inner.width + 2 * c.frame;
    // The edge can stay put if it lay inside the work area before and the left side wasn't held at
    // the work area's own left edge. The remaining rows move it on purpose.
    if (c.mon && right_before <= int64_t(c.mon->work.x) + c.mon->work.width && c.end_x > c.mon->work.x)
      EXPECT_EQ(right_after, right_before) << "the right edge stays";
  }
}

TEST_F(GeometryTest, ColumnSwitchToTheWidthItHasMovesNothing) {
  win->inner = {840, 300};  // the height is not compared
  // Starting from zero shows that the minimum is set even when the call ends early, before the
  // position query and both moves.
  win->min_width = 0;
  ASSERT_TRUE(apply_cols(app, *win, 2).ok());
  EXPECT_EQ(win->min_width, 760.0) << "the minimum size is set again";
  EXPECT_TRUE(moves().empty());
  EXPECT_EQ(p.count("window.outer_position"), 0);
}

TEST_F(GeometryTest, ColumnSwitchPassesOnQueryErrorsAndIgnoresActionErrors) {
  win->monitor = monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1);
  for (const char* op : {"scale_factor", "inner_size", "outer_position", "outer_size", "current_monitor"}) {
    p.log.clear();
    // The width has to differ from the wanted 840, or the call would end before it reaches the
    // position, outer size and monitor queries.
    win->inner = {380, 640};
    win->fail = {{op, std::string(op) + " failed"}};
    Status s = apply_cols(app, *win, 2);
    ASSERT_FALSE(s.ok()) << op;
    EXPECT_EQ(s.error(), std::string(op) + " failed");
    EXPECT_TRUE(moves().empty()) << op;
  }
  // Once the queries have worked, a refused action doesn't stop the ones after it. The inner width
  // stays at 380 because each set_inner_size fails, so the setter keeps reading a wrong size and
  // tries again up to its limit.
  win->fail = {{"set_min_size", "x"}, {"set_position", "x"}, {"set_inner_size", "x"}};
  win->position = {1000, 0};
  p.log.clear();
  EXPECT_TRUE(apply_cols(app, *win, 2).ok());
  EXPECT_EQ(p.count("window.set_inner_size "), 3) << "three attempts, each error ignored";
  EXPECT_EQ(p.count("window.set_position "), 1);
}

TEST_F(GeometryTest, SizeSetterChecksItselfAtMostThreeTimes) {
  struct Case {
    int ignored;
    const char* failing;
    int sets;
    PhysSize end;
  } cases[] = {
      {0, nullptr, 1, {500, 600}},   // the first attempt takes
      {1, nullptr, 2, {500, 600}},   // one ignored, the second takes
      {5, nullptr, 3, {380, 640}},   // never takes: three attempts, no fourth read
      {0, "inner_size", 0, {380, 640}},  // a failed read stops without a word
  };
  for (const auto& c : cases) {
    p.log.clear();
    win->inner = {380, 640};
    win->ignore_resizes = c.ignored;
    win->fail.clear();
    if (c.failing) win->fail[c.failing] = "x";
    set_inner_size_retrying(*win, 500, 600);
    EXPECT_EQ(p.count("window.set_inner_size "), c.sets) << c.ignored;
    // A read comes before each attempt, and one that finds the right size ends the loop. A set
    // that takes at once costs 2 reads and 1 set, one ignored set costs 3 reads and 2 sets, and
    // the third set isn't read back.
    EXPECT_EQ(p.count("window.inner_size"), c.failing ? 1 : std::min(c.sets + 1, 3)) << c.ignored;
    EXPECT_EQ(win->inner, c.end);
  }
  p.log.clear();
  win->fail.clear();
  win->inner = {500, 600};
  set_inner_size_retrying(*win, 500, 600);
  EXPECT_EQ(p.count("window.set_inner_size "), 0) << "already right";
}

TEST_F(GeometryTest, BottomRightOfThePrimaryWorkArea) {
  // Without a frame, x is the work area's right edge less width, margin and 2, and y likewise from
  // the bottom: 1920 - 380 - 16 - 2 = 1522 and 1040 - 640 - 16 - 2 = 382. A frame of 8 moves x a
  // further 7 to the left and leaves y alone. The margin follows the monitor's scale, the 2 does
  // not: 2400 - 475 - 20 - 2 = 1903. A result left of or above the work area is held at its
  // corner.
  struct Case {
    const char* name;
    Monitor primary;
    uint32_t frame;
    std::optional<PhysSize> size;
    PhysPos at;
  } cases[] = {
      {"1080p, no frame", monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1), 0, std::nullopt, {1522, 382}},
      {"a frame of 8: border 7", monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1), 8, std::nullopt, {1515, 382}},
      {"given size wider than the outer: no border", monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1), 0,
       PhysSize{475, 800}, {1427, 222}},
      {"taskbar on top and on the left", monitor({0, 0, 1920, 1080}, {60, 40, 1860, 1040}, 1), 0, std::nullopt,
       {1522, 422}},
      {"scale 1.25: margin 20", monitor({0, 0, 2400, 1350}, {0, 0, 2400, 1300}, 1.25), 0, PhysSize{475, 800},
       {1903, 478}},
      {"scale 1.375: margin 22", monitor({0, 0, 2640, 1485}, {0, 0, 2640, 1430}, 1.375), 0, PhysSize{523, 880},
       {2093, 526}},
      {"scale 1.5: margin 24", monitor({0, 0, 2880, 1620}, {0, 0, 2880, 1560}, 1.5), 0, PhysSize{570, 960},
       {2284, 574}},
      {"work area smaller than the window: its top left", monitor({0, 0, 400, 300}, {100, 50, 300, 200}, 1), 0,
       std::nullopt, {100, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p.primary = std::optional<Monitor>(c.primary);
    win->inner = {380, 640};
    win->frame = c.frame;
    ASSERT_TRUE(place_bottom_right(app, *win, c.size).ok());
    EXPECT_EQ(win->position, c.at);
    EXPECT_EQ(win->inner, (PhysSize{380, 640})) << "placing never resizes";
  }
}

TEST_F(GeometryTest, BottomRightWithoutPrimaryOrWithErrors) {
  win->position = {7, 7};
  p.primary.reset();
  EXPECT_TRUE(place_bottom_right(app, *win, std::nullopt).ok());
  EXPECT_EQ(p.count("window.set_position"), 0) << "no primary monitor: nothing moves";
  // p.primary has three states: no monitor, an error, or a monitor. The first counts as success
  // with nothing done, the second is passed on.
  p.primary = Result<std::optional<Monitor>>(Err{"no display"});
  EXPECT_EQ(place_bottom_right(app, *win, std::nullopt).error(), "no display");
  p.primary = std::optional<Monitor>(monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1));
  // Unlike the column switch, placing passes on a refused set_position as well.
  for (const char* op : {"outer_size", "inner_size", "set_position"}) {
    win->fail = {{op, op}};
    EXPECT_EQ(place_bottom_right(app, *win, std::nullopt).error(), op);
  }
  win->fail = {{"inner_size", "x"}};
  EXPECT_TRUE(place_bottom_right(app, *win, PhysSize{380, 640}).ok()) << "a given size needs no inner size";
  EXPECT_EQ(win->position, (PhysPos{1522, 382}));
}

}  // namespace
}  // namespace tivra::host
