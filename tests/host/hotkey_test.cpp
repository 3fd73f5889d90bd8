// The global hot key: the stored choice, registration at setup, toggling and the refusal rollback.
#include <gtest/gtest.h>

#include "app/flags.h"
#include "app/hotkey.h"
#include "platform/fake/fake_platform.h"

namespace tivra::host {
namespace {

const std::string kFile = "/home/u/.config/kr.omsel.desktop/hotkey.txt";

// HOTKEY_INDEX is shared between tests, so without the reset a choice made in one would be seen by
// the next.
struct HotkeyTest : ::testing::Test {
  void SetUp() override { reset_flags(); }
  FakePlatform p;
  Application app{p};
};

TEST_F(HotkeyTest, StoredChoiceIsTrimmedButOtherwiseExact) {
  // White space goes from both ends, then the text must match a choice exactly; wrong case, inner
  // spaces, a stray byte and an empty or absent file give choice 0. The ideographic space is a
  // literal of its own because \x80 would otherwise take the a of alt as another hex digit.
  struct Case {
    std::optional<std::string> content;
    uint8_t index;
  } cases[] = {
      {"alt+space\r\n", 2},          {"  alt+space  ", 2},   {"\tctrl+shift+space\n", 1},
      {"ctrl+space", 0},             {"ALT+SPACE", 0},       {"alt + space", 0},
      {"", 0},                       {std::nullopt, 0},      {std::string("alt+space\xff"), 0},
      {"\xe3\x80\x80" "alt+space", 2},  // ideographic space is white space too
  };
  for (const auto& c : cases) {
    reset_flags();
    // Each row gets a new fake, as files and registered hot keys would carry over.
    FakePlatform fp;
    Application a{fp};
    if (c.content) fp.files[kFile] = *c.content;
    ASSERT_TRUE(hotkey_setup_step(a).ok());
    EXPECT_EQ(HOTKEY_INDEX.load(), c.index) << (c.content ? *c.content : "(no file)");
    ASSERT_EQ(fp.hotkeys.size(), 1u);
    EXPECT_EQ(fp.hotkeys[0], hotkey_shortcut(c.index));
    EXPECT_EQ(fp.count("fs_write"), 0) << "the file is never rewritten at start";
  }
}

TEST_F(HotkeyTest, UnresolvableConfigDirectoryMeansDefault) {
  p.config.reset();
  EXPECT_FALSE(hotkey_file(app).has_value());
  ASSERT_TRUE(hotkey_setup_step(app).ok());
  EXPECT_EQ(p.hotkeys, std::vector<Shortcut>{hotkey_shortcut(0)});
}

TEST_F(HotkeyTest, RefusedRegistrationAtSetupIsTheStepsError) {
  p.refuse["ctrl+Space"] = "HotKey already registered";
  Status s = hotkey_setup_step(app);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "HotKey already registered");
}

TEST_F(HotkeyTest, ShortcutsOfTheChoices) {
  EXPECT_EQ(hotkey_shortcut(0), (Shortcut{kControl, "Space"}));
  EXPECT_EQ(hotkey_shortcut(1), (Shortcut{uint8_t(kControl | kShift), "Space"}));
  EXPECT_EQ(hotkey_shortcut(2), (Shortcut{kAlt, "Space"}));
  EXPECT_EQ(hotkey_shortcut(7), (Shortcut{kControl, "Space"}));
}

TEST_F(HotkeyTest, SetHotkeyRegistersStoresAndAnswers) {
  ASSERT_TRUE(hotkey_setup_step(app).ok());
  ASSERT_TRUE(set_hotkey(app, "ctrl+shift+space").ok());
  EXPECT_EQ(get_hotkey(), "ctrl+shift+space");
  EXPECT_EQ(p.hotkeys, std::vector<Shortcut>{hotkey_shortcut(1)});
  EXPECT_EQ(p.files[kFile], "ctrl+shift+space");
  // 4 + 1 + 5 + 1 + 5 = 16 characters, so no line end is written.
  EXPECT_EQ(p.files[kFile].size(), 16u);
  // the next start restores it
  reset_flags();
  FakePlatform next;
  next.files[kFile] = p.files[kFile];
  Application a2{next};
  ASSERT_TRUE(hotkey_setup_step(a2).ok());
  EXPECT_EQ(get_hotkey(), "ctrl+shift+space");
}

TEST_F(HotkeyTest, SetHotkeyWithUnknownNameChangesNothing) {
  ASSERT_TRUE(hotkey_setup_step(app).ok());
  // A name given to the command isn't trimmed, unlike the text of the file. The unchanged log
  // shows that the name is checked before the old shortcut is released.
  for (std::string name : {" alt+space", "ALT+SPACE", "alt+space ", ""}) {
    size_t before = p.log.size();
    Status s = set_hotkey(app, name);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "모르는 단축키");
    EXPECT_EQ(p.log.size(), before) << "no release, no registration, no file for '" << name << "'";
  }
  EXPECT_EQ(get_hotkey(), "ctrl+space");
}

TEST_F(HotkeyTest, RefusedNewShortcutRollsBackToTheOld) {
  ASSERT_TRUE(hotkey_setup_step(app).ok());
  p.files[kFile] = "ctrl+space";
  // The old shortcut is released before the new one is tried, so a refusal has to register the old
  // one again. The index and the file must still hold the old choice afterwards.
  p.refuse["alt+Space"] = "HotKey already registered";
  Status s = set_hotkey(app, "alt+space");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "등록 실패: HotKey already registered");
  EXPECT_EQ(get_hotkey(), "ctrl+space");
  EXPECT_EQ(p.hotkeys, std::vector<Shortcut>{hotkey_shortcut(0)}) << "the old shortcut works again";
  EXPECT_EQ(p.files[kFile], "ctrl+space");
}

TEST_F(HotkeyTest, RefusedOldShortcutToo_NoneRegisteredButIndexKept) {
  // Setup isn't run here, so nothing is registered to begin with. Both registrations fail, and the
  // answer carries the first refusal, not the one from the rollback.
  HOTKEY_INDEX.exchange(1);
  p.refuse["alt+Space"] = "held";
  p.refuse["ctrl+shift+Space"] = "held too";
  Status s = set_hotkey(app, "alt+space");
  EXPECT_EQ(s.error(), "등록 실패: held");
  EXPECT_TRUE(p.hotkeys.empty());
  EXPECT_EQ(get_hotkey(), "ctrl+shift+space");
}

TEST_F(HotkeyTest, FileErrorsDoNotFailTheCommand) {
  ASSERT_TRUE(hotkey_setup_step(app).ok());
  // Errors in storing the choice are dropped: it takes effect now, but no file keeps it for the
  // next start.
  p.unwritable.insert(kFile);
  p.unwritable.insert("/home/u/.config/kr.omsel.desktop");
  EXPECT_TRUE(set_hotkey(app, "alt+space").ok());
  EXPECT_EQ(get_hotkey(), "alt+space");
  EXPECT_EQ(p.files.count(kFile), 0u);
}

TEST_F(HotkeyTest, SameChoiceIsReleasedRegisteredAndWrittenAgain) {
  ASSERT_TRUE(hotkey_setup_step(app).ok());
  ASSERT_TRUE(set_hotkey(app, "ctrl+space").ok());
  // Setup registers once and releases nothing; the command then releases and registers again, even
  // for the choice already in force.
  EXPECT_EQ(p.count("hotkey_unregister_all"), 1);
  EXPECT_EQ(p.count("hotkey_register"), 2);
  EXPECT_EQ(p.files[kFile], "ctrl+space");
}

}  // namespace
}  // namespace tivra::host
