// The Enter rule, the Ctrl+Enter plan, the shortcut rows and the command filter.
#include <gtest/gtest.h>

#include "lib/commands/commands.h"
#include "lib/session/ctrl_enter.h"

namespace tivra {
namespace {

// Checks what the keys do and how the command list is built and searched. enterAction and
// ctrlEnterAction turn a snapshot of the screen's state into a decision and are tested as plain
// values. shortcutItems makes list rows from the SHORTCUTS table, filterCmds narrows rows by typed
// words, and groupCmds sorts them under their groups.
TEST(EnterAction, Table) {
  struct Case {
    EnterState s;
    std::string want;
  } cases[] = {
      {{false, false, "input", true, "아세트아미노펜", "아세트아미노펜"}, "copy"},
      {{false, false, "input", true, "아세트아미노펜x", "아세트아미노펜"}, "open"},
      {{false, false, "", true, "감기", "감기"}, "copy"},
      {{false, false, "input", false, "감기", "감기"}, "open"},
      {{false, false, "input", true, "감기", std::nullopt}, "open"},
      {{true, false, "input", true, "감기", "감기"}, "none"},
      {{false, true, "input", true, "감기", "감기"}, "none"},
      {{false, false, "button", true, "감기", "감기"}, "none"},
      {{false, false, "a", false, "", std::nullopt}, "none"},
      {{false, false, "select", true, "", ""}, "none"},
      {{false, false, "textarea", true, "", ""}, "none"},
  };
  // Copying needs the fourth flag and two equal texts; one extra letter, or no second text, gives
  // "open" instead. Either leading flag, or focus on a button, link, select or text area, gives
  // "none" even when the texts match.
  for (const Case& c : cases) EXPECT_EQ(enterAction(c.s), c.want) << c.s.focusTag << " " << c.s.inputText;
}

TEST(CtrlEnterAction, CopiesClearsAndHidesOnlyInTheHost) {
  EXPECT_EQ(ctrlEnterAction({false, false, true}), CtrlEnterPlan{});
  EXPECT_EQ(ctrlEnterAction({true, true, true}), CtrlEnterPlan{});
  EXPECT_EQ(ctrlEnterAction({true, false, true}), (CtrlEnterPlan{true, true, true}));
  // The third input only decides the third part of the plan; copying and clearing happen either
  // way.
  EXPECT_EQ(ctrlEnterAction({true, false, false}), (CtrlEnterPlan{true, true, false}));
}

TEST(ShortcutItems, RowsFollowTheTableAndItsMarks) {
  auto web = shortcutItems({false, false, std::nullopt});
  ASSERT_EQ(web.size(), SHORTCUTS.size());
  EXPECT_EQ(web[0].label, "Enter — 처방 복사 — 창 · 환자 막대 그대로");
  EXPECT_EQ(web[0].id, "key:Enter");
  EXPECT_EQ(web[0].hint, "단축키 키 enter");
  EXPECT_TRUE(web[0].readOnly);
  EXPECT_EQ(web[0].group, "설정 · 가져오기");
  EXPECT_EQ(web.back().label, "Ctrl Shift W — 창 넓게 ↔ 기본");
  // The desktop host leaves out "/" and adds the global hot key when it is known.
  auto host = shortcutItems({true, false, std::string("ctrl+space")});
  // The size equals the table's because one row leaves and one arrives. Without a known hot key
  // nothing replaces the missing row, so the list is one shorter.
  ASSERT_EQ(host.size(), SHORTCUTS.size());
  for (const CmdItem& i : host) EXPECT_NE(i.id, "key:/");
  EXPECT_EQ(host.back().label, "ctrl+space — 어디서나 티브라 부르기");
  EXPECT_EQ(host.back().hint, "단축키 키");
  EXPECT_EQ(shortcutItems({true, false, std::nullopt}).size(), SHORTCUTS.size() - 1);
  // A coarse pointer leaves out the window shape.
  auto touch = shortcutItems({false, true, std::nullopt});
  EXPECT_EQ(touch.size(), SHORTCUTS.size() - 1);
  for (const CmdItem& i : touch) EXPECT_NE(i.id, "key:Ctrl Shift W");
}

TEST(FilterCmds, WordsMatchLabelHintAndGroup) {
  // Fields are group, id, label and hint. The word 카드 occurs only in a group name, which lets the
  // queries below show that groups are searched too.
  std::vector<CmdItem> items = {
      {"자세히", "ev", "근거 · 출처", ""},
      {"이 카드", "rx", "처방 복사", "Enter"},
      {"이 카드", "days", "일수", "D"},
      {"설정 · 가져오기", "open", "설정 열기", ""},
  };
  EXPECT_EQ(filterCmds(items, "  ").size(), 4u);
  ASSERT_EQ(filterCmds(items, "출처").size(), 1u);
  EXPECT_EQ(filterCmds(items, "출처")[0].id, "ev");
  EXPECT_TRUE(filterCmds(items, "용량").empty());
  EXPECT_TRUE(filterCmds(items, " 용량 ").empty());
  EXPECT_EQ(filterCmds(items, "ENTER").size(), 1u);  // the hint, case-insensitive
  EXPECT_EQ(filterCmds(items, "카드 복사").size(), 1u);  // every word, group included
  // Both words occur in the list but in different rows; one row must hold them all.
  EXPECT_TRUE(filterCmds(items, "카드 출처").empty());
}

TEST(GroupCmds, KeepsTheGroupOrderAndLeavesEmptyGroupsOut) {
  // The group that must end up last comes first here, so keeping the order of arrival would fail.
  std::vector<CmdItem> items = {{"설정 · 가져오기", "a", "A", ""}, {"자세히", "b", "B", ""}, {"이 카드", "c", "C", ""}};
  auto g = groupCmds(items);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].first, "자세히");
  EXPECT_EQ(g[1].first, "이 카드");
  EXPECT_EQ(g[2].first, "설정 · 가져오기");
}

}  // namespace
}  // namespace tivra
