// Showing and hiding window "main": the clip rule, the toggle table, the shown event,
// the one-time fix-up and the second launch.
#include <gtest/gtest.h>

#include "app/flags.h"
#include "app/setup.h"
#include "app/show.h"
#include "platform/fake/fake_platform.h"

namespace tivra::host {
namespace {

// Shows, hides and toggles a fake window and checks the resulting state, the logged order and the
// event payload. A toggle asks whether the window is visible and focused, then either hides it and
// saves its geometry or shows it and sends the event, as start-up and a second launch do. A show
// reads the clipboard only when both its hotkey argument and CLIP_SEARCH are true, and the first
// one uses up FIRST_SHOW and starts two threads. Failures of the window calls, the event or the
// thread start do not stop a show.
struct ShowTest : ::testing::Test {
  void SetUp() override {
    reset_flags();
    app.window_state_file = ".window-state.json";
    win = std::static_pointer_cast<FakeWindow>(*p.window_build(main_window_attributes(false)));
  }
  std::string last_payload() { return p.events.empty() ? "" : p.events.back().second; }
  FakePlatform p;
  Application app{p};
  std::shared_ptr<FakeWindow> win;
};

TEST(ClipRule, TrimsCountsCodePointsAndRefusesInnerBreaks) {
  std::string hangul40, hangul41;
  for (int i = 0; i < 40; ++i) hangul40 += "가";
  hangul41 = hangul40 + "가";
  std::string emoji40;
  for (int i = 0; i < 39; ++i) emoji40 += "a";
  emoji40 += "\xF0\x9F\x98\x80";  // one emoji: one character, two UTF-16 units
  // Trimming comes first, so outer line breaks are harmless while an inner one refuses the text.
  // The limit is 40 code points: the emoji row has 40 code points but 41 UTF-16 units and 43
  // bytes, and still passes.
  struct Case {
    std::string text;
    std::optional<std::string> clip;
  } cases[] = {
      {"  abc  ", "abc"},
      {"\nabc\r\n", "abc"},
      {"a\nb", std::nullopt},
      {"a\rb", std::nullopt},
      {" \t\n ", std::nullopt},
      {"", std::nullopt},
      {hangul40, hangul40},
      {hangul41, std::nullopt},
      {emoji40, emoji40},
      {emoji40 + "b", std::nullopt},
      {"\xC2\xA0타이레놀\xE3\x80\x80", "타이레놀"},  // no-break and ideographic spaces trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(clip_rule(c.text), c.clip) << c.text;
  // Each syllable takes 3 bytes, so 40 of them are 120 bytes; a limit of 40 counted in bytes would
  // have refused the row.
  EXPECT_EQ(hangul40.size(), 120u);
}

TEST(ShownPayload, KeysInOrderAndNullClip) {
  EXPECT_EQ(shown_payload(false, std::nullopt), R"({"hotkey":false,"clip":null})");
  EXPECT_EQ(shown_payload(true, std::string("a\"b")), R"({"hotkey":true,"clip":"a\"b"})");
}

TEST_F(ShowTest, ShowBringsToFrontSendsEventAndStartsFixupOnce) {
  show_main(app, false);
  EXPECT_TRUE(win->visible);
  EXPECT_TRUE(win->focused);
  ASSERT_EQ(p.events.size(), 1u);
  EXPECT_EQ(p.events[0].first, "om-sel://shown");
  EXPECT_EQ(last_payload(), R"({"hotkey":false,"clip":null})");
  EXPECT_FALSE(FIRST_SHOW.load());
  EXPECT_EQ(p.threads.size(), 2u) << "the first show starts an update check and the fix-up";
  // FIRST_SHOW is false now, so this repeats the event without adding a thread.
  show_main(app, false);
  EXPECT_EQ(p.events.size(), 2u) << "a show of a visible, focused window sends the event again";
  EXPECT_EQ(p.threads.size(), 2u) << "only the first show starts the fix-up; the update check still runs";
}

TEST_F(ShowTest, ShowOrderAndIgnoredErrors) {
  // Each failing call must still be followed by the next one; the full order below would break off
  // otherwise.
  win->fail = {{"show", "x"}, {"unminimize", "x"}, {"set_focus", "x"}};
  p.fail_ops.insert("event_emit");
  show_main(app, true);  // nothing escapes
  std::vector<std::string> ops;
  for (const auto& l : p.log)
    if (l.rfind("window.", 0) == 0 || l.rfind("event_emit", 0) == 0 || l == "thread_spawn") ops.push_back(l);
  EXPECT_EQ(ops, (std::vector<std::string>{"window.show", "window.unminimize", "window.set_focus",
                                            "event_emit om-sel://shown", "thread_spawn", "thread_spawn"}));
}

TEST_F(ShowTest, NoMainWindowMeansNothingAtAll) {
  FakePlatform empty;
  Application a{empty};
  show_main(a, true);
  toggle_main(a);
  EXPECT_TRUE(empty.events.empty());
  // The flag stays set, so a window that appears later still gets its first-show work.
  EXPECT_TRUE(FIRST_SHOW.load());
}

TEST_F(ShowTest, ClipboardIsReadOnlyForToggleShowsWithClipSearchOn) {
  p.clipboard = "  abc  ";
  show_main(app, true);
  EXPECT_EQ(last_payload(), R"({"hotkey":true,"clip":null})") << "clip search off";
  EXPECT_EQ(p.count("clipboard_read_text"), 0);
  CLIP_SEARCH.exchange(true);
  show_main(app, false);
  EXPECT_EQ(last_payload(), R"({"hotkey":false,"clip":null})") << "start-up and second launch never read";
  EXPECT_EQ(p.count("clipboard_read_text"), 0);
  show_main(app, true);
  EXPECT_EQ(last_payload(), R"({"hotkey":true,"clip":"abc"})");
  // A read that finds no text still counts, which gives the total of 2.
  p.clipboard.reset();
  show_main(app, true);
  EXPECT_EQ(last_payload(), R"({"hotkey":true,"clip":null})") << "no text on the clipboard";
  EXPECT_EQ(p.count("clipboard_read_text"), 2);
}

TEST_F(ShowTest, ToggleTable) {
  // Hiding needs both queries to succeed and say yes. A failed query counts as no, so the doubtful
  // cases show the window.
  struct Case {
    bool visible, focused;
    const char* fail;  // a failing query
    bool hidden_after;
  } cases[] = {
      {true, true, nullptr, true},
      {true, false, nullptr, false},
      {false, false, nullptr, false},
      {false, true, nullptr, false},
      {true, true, "is_visible", false},
      {true, true, "is_focused", false},
  };
  for (const auto& c : cases) {
    win->visible = c.visible;
    win->focused = c.focused;
    win->fail.clear();
    if (c.fail) win->fail[c.fail] = "query failed";
    size_t events = p.events.size();
    p.files.erase("/home/u/.config/kr.omsel.desktop/.window-state.json");
    toggle_main(app);
    SCOPED_TRACE(std::to_string(c.visible) + std::to_string(c.focused) + (c.fail ? c.fail : ""));
    EXPECT_EQ(!win->visible, c.hidden_after);
    if (c.hidden_after) {
      EXPECT_EQ(p.events.size(), events) << "hiding sends no event";
      EXPECT_EQ(p.files.count("/home/u/.config/kr.omsel.desktop/.window-state.json"), 1u) << "geometry saved";
    } else {
      ASSERT_EQ(p.events.size(), events + 1);
      // 14 characters reach exactly through the word true, so the clip part is left out.
      EXPECT_EQ(last_payload().substr(0, 14), R"({"hotkey":true)");
    }
  }
}

TEST_F(ShowTest, FailedHideStillSaves) {
  win->visible = win->focused = true;
  win->fail["hide"] = "nope";
  toggle_main(app);
  EXPECT_EQ(p.count("fs_write /home/u/.config/kr.omsel.desktop/.window-state.json"), 1);
}

TEST_F(ShowTest, SecondLaunchShowsWithHotkeyFalseWhateverItsArguments) {
  // Clip search on and text on the clipboard make the null clip meaningful: a second launch must
  // not read it.
  CLIP_SEARCH.exchange(true);
  p.clipboard = "abc";
  on_second_instance(app, {"/opt/tivra/tivra", "--hidden"}, "/tmp");
  EXPECT_TRUE(win->visible);
  EXPECT_EQ(last_payload(), R"({"hotkey":false,"clip":null})");
}

TEST_F(ShowTest, RefusedFixupThreadLeavesTheShow) {
  p.thread_spawn_fails = true;
  show_main(app, false);
  EXPECT_TRUE(win->visible);
  // The flag is used up even though no thread started, so a later show does not try the fix-up
  // again.
  EXPECT_FALSE(FIRST_SHOW.load());
}

}  // namespace
}  // namespace tivra::host
