// Wanted columns, stored preferences, popup steps, history entries, clipboard candidates and the
// brand's press.
#include <gtest/gtest.h>

#include "lib/layout/layout.h"
#include "lib/layout/nav.h"
#include "lib/layout/shown.h"

namespace tivra {
namespace {

// Two columns need both the stored choice 2 and a true second argument; either one alone gives 1.
// Stored values that are missing or unreadable fall back to 2 columns and to the text size "m", so
// a damaged preference never blocks the layout.
TEST(Layout, WantColsAndStoredValues) {
  EXPECT_EQ(wantCols(2, false), 1);
  EXPECT_EQ(wantCols(1, true), 1);
  EXPECT_EQ(wantCols(2, true), 2);
  EXPECT_EQ(parseCols("1"), 1);
  EXPECT_EQ(parseCols("2"), 2);
  EXPECT_EQ(parseCols("x"), 2);
  EXPECT_EQ(parseCols(std::nullopt), 2);
  for (auto [in, want] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {R"({"ref":"s"})", "s"}, {R"({"ref":"l"})", "l"}, {R"({"ref":"m"})", "m"}, {R"({"ref":"xl"})", "m"},
           {"{}", "m"}, {"not json", "m"}, {"[1]", "m"}, {std::nullopt, "m"}})
    EXPECT_EQ(parseText(in), want) << in.value_or("(none)");
  EXPECT_EQ(textJson("l"), R"({"ref":"l"})");
  EXPECT_DOUBLE_EQ(textZoom("s"), 0.92);
  EXPECT_DOUBLE_EQ(textZoom("m"), 1);
  EXPECT_DOUBLE_EQ(textZoom("l"), 1.08);
}

// The second number less the first is the window frame, 436 - 420 = 16, so two columns need 840 +
// 16 = 856. The right edge is at 1000 + 436 = 1436, and keeping it there puts the left edge at
// 1436 - 856 = 580.
TEST(Layout, PopupStepsKeepTheRightEdgeOnScreen) {
  // Growing from 420 to 840: move left by 420 first, then widen.
  auto g = popupSteps(2, {420, 436, 1000, 0, 1920});
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0], (PopupStep{"move", 580}));
  EXPECT_EQ(g[1], (PopupStep{"size", 856}));
  // Near the left edge of the screen: the left edge stays on the screen.
  auto e = popupSteps(2, {420, 436, 100, 0, 1920});
  // Here the same sum gives 100 + 436 - 856 = -320, which is raised to the screen's left edge at
  // 0.
  EXPECT_EQ(e[0], (PopupStep{"move", 0}));
  // Shrinking resizes first.
  auto s = popupSteps(1, {840, 856, 580, 0, 1920});
  // The order is the reverse of growing. Moving to 1000 while still 856 wide would put the right
  // edge at 1856 for a moment instead of 1436.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], (PopupStep{"size", 436}));
  EXPECT_EQ(s[1], (PopupStep{"move", 1000}));
  // Below 4 pixels nothing happens; 4 pixels do.
  EXPECT_TRUE(popupSteps(2, {836.5, 850, 0, 0, 1920}).empty());
  EXPECT_EQ(popupSteps(2, {836, 850, 0, 0, 1920}).size(), 2u);
}

TEST(NavEntries, ReadOnlyOursAndWriteBack) {
  auto e = readNavEntry(R"({"er":1,"d":2,"s":"item","kind":"card","id":"shock","back":"목록","y":40})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->d, 2);
  EXPECT_EQ(e->kind, "card");
  EXPECT_EQ(e->back, "목록");
  // Writing and reading again must give back the same text, including characters outside ASCII.
  EXPECT_EQ(readNavEntry(navJson(*e))->back, "목록");
  // Fields that are empty, such as kind, id and back, are left out of the written entry.
  EXPECT_EQ(navJson(navHome()), R"({"er":1,"d":0,"s":"home","y":0})");
  // Each text breaks one requirement: an object, er equal to 1, a numeric d and a string s.
  // History entries written by something else are refused this way.
  for (const char* bad : {"null", "{}", R"({"er":2,"d":0,"s":"home"})", R"({"er":1,"s":"home"})", R"({"er":1,"d":"0","s":"home"})",
                          R"({"er":1,"d":0,"s":3})", "[1]", "garbage"})
    EXPECT_FALSE(readNavEntry(bad)) << bad;
}

TEST(NavEntries, SameScreen) {
  // The first number, d, differs between a and b and must not count. The list text is compared
  // after trimming, so " 감기 " equals "감기".
  NavEntry a{1, "list", " 감기 "}, b{2, "list", "감기"}, c{2, "list", "감기약"};
  EXPECT_TRUE(sameScreen(a, b));
  EXPECT_FALSE(sameScreen(a, c));
  NavEntry i1{1, "item", "", "card", "shock"}, i2{2, "item", "", "card", "shock"}, i3{2, "item", "", "card", "sepsis"};
  EXPECT_TRUE(sameScreen(i1, i2));
  EXPECT_FALSE(sameScreen(i1, i3));
  EXPECT_FALSE(sameScreen(a, i1));
  EXPECT_TRUE(sameScreen(navHome(), NavEntry{3, "home"}));
}

TEST(ShownClip, CandidatesAndNameShapes) {
  EXPECT_EQ(clipCandidate(std::string("  감기 \t")), std::optional<std::string>("감기"));
  EXPECT_FALSE(clipCandidate(std::nullopt));
  EXPECT_FALSE(clipCandidate(std::string("   ")));
  // Forty characters is the last accepted length. Line breaks inside the text refuse it at any
  // length, because trimming removes white space only at the ends.
  EXPECT_TRUE(clipCandidate(std::string(40, 'a')));
  EXPECT_FALSE(clipCandidate(std::string(41, 'a')));
  EXPECT_FALSE(clipCandidate(std::string("감기\n열")));
  EXPECT_FALSE(clipCandidate(std::string("감기\r열")));
  // A name shape is two to four Hangul syllables and nothing else; one digit or Latin letter is
  // enough to fail it.
  EXPECT_TRUE(nameShaped("홍길동"));
  EXPECT_TRUE(nameShaped("김수"));
  EXPECT_TRUE(nameShaped("남궁민수"));
  EXPECT_FALSE(nameShaped("김"));
  EXPECT_FALSE(nameShaped("남궁민수현"));
  EXPECT_FALSE(nameShaped("홍길3"));
  EXPECT_FALSE(nameShaped("abc"));
}

// The distance is the sum of both axes: a move from (100, 100) to (102, 101) counts 2 + 1 = 3, and
// one to (102, 102) counts 4. move() returns true only for the step that starts the drag.
TEST(BrandPress, ThreePixelsClickFourPixelsDrag) {
  BrandPress p;
  p.down(100, 100, 0);
  EXPECT_FALSE(p.move(102, 101, true));  // 3 pixels
  p.up();
  EXPECT_FALSE(p.takeDragged());  // a click: home
  p.down(100, 100, 0);
  EXPECT_FALSE(p.move(101, 101, true));
  EXPECT_TRUE(p.move(102, 102, true));  // 4 pixels
  EXPECT_FALSE(p.move(130, 130, true));  // once
  // takeDragged() reads the mark and clears it, so the second call returns false and the next
  // click is not mistaken for the end of a drag.
  EXPECT_TRUE(p.takeDragged());
  EXPECT_FALSE(p.takeDragged());
  // Another button, or a movement without the button, clears the press.
  p.down(100, 100, 2);
  EXPECT_FALSE(p.move(120, 120, true));
  p.down(100, 100, 0);
  EXPECT_FALSE(p.move(120, 120, false));
  // The button is down again and the pointer is far away, yet no drag starts: the move without the
  // button ended the press, and only a new down() can begin another.
  EXPECT_FALSE(p.move(140, 140, true));
}

}  // namespace
}  // namespace tivra
