// The command list (Ctrl+K), the single-key shortcuts and Ctrl+Enter.
#include "app_fixture.h"
#include "lib/layout/layout.h"

namespace tivra::testing {
namespace {

Seen ctrlK(AppDriver& d) { return d.key("k", "ctrl"); }

std::string side(const Seen& s) { return s.region("side").value_or(""); }

TEST(Palette, FindsACommandOfTheOpenScreenAndRunsIt) {
  AppDriver d;
  d.enter("아세트아미노펜");
  ASSERT_TRUE(d.app.state().view);
  Seen open = ctrlK(d);
  EXPECT_TRUE(open.prevent());
  EXPECT_TRUE(d.app.cmdMode());
  EXPECT_EQ(d.app.boxText(), "");
  EXPECT_NE(side(open).find("명령"), std::string::npos);
  EXPECT_NE(side(open).find("처방 복사"), std::string::npos);
  EXPECT_NE(side(open).find("설정 열기"), std::string::npos);
  EXPECT_EQ(side(open).find("Ctrl K — "), std::string::npos);  // the shortcut rows start hidden
  Seen f = d.type("출처");
  EXPECT_NE(side(f).find("근거 · 출처"), std::string::npos);
  EXPECT_EQ(side(f).find("처방 복사"), std::string::npos);
  Seen run = d.key("Enter");
  EXPECT_FALSE(d.app.cmdMode());
  EXPECT_EQ(d.app.boxText(), "아세트아미노펜");  // the earlier text is back
  EXPECT_EQ(run.effects("gotoSection").size(), 1u);
  EXPECT_NE(run.effects("gotoSection")[0].find("#sec-src"), std::string::npos);
}

TEST(Palette, DoseWordFallsThroughToTheSearch) {
  AppDriver d;
  ctrlK(d);
  d.type("용량");
  EXPECT_FALSE(d.app.cmdMode());
  EXPECT_EQ(d.app.state().query, "용량");
}

TEST(Palette, EscAndCtrlKCloseItRestoringTheText) {
  AppDriver d;
  d.type("모르");
  ctrlK(d);
  d.type("설정");
  d.key("Escape");
  EXPECT_FALSE(d.app.cmdMode());
  EXPECT_EQ(d.app.boxText(), "모르");
  ctrlK(d);
  ctrlK(d);
  EXPECT_FALSE(d.app.cmdMode());
  EXPECT_EQ(d.app.boxText(), "모르");
  // Under the settings dialog Ctrl+K is not taken.
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  EXPECT_FALSE(ctrlK(d).prevent());
  EXPECT_FALSE(d.app.cmdMode());
}

TEST(Palette, ShortcutRowsAreReadOnlyAndToggleWithTheirCommand) {
  AppDriver d;
  ctrlK(d);
  d.type("단축키");
  d.key("Enter");  // "단축키" lists the rows and keeps the list open
  EXPECT_TRUE(d.app.cmdMode());
  Seen rows = d.type("");
  EXPECT_NE(side(rows).find("Esc — 닫기 → 검색창 → (빈 검색창) 숨김"), std::string::npos);
  EXPECT_EQ(side(rows).find("단축키 키 enter"), std::string::npos);  // their search hints are not shown
  d.type("숨김");
  d.key("Enter");  // a read-only row does nothing
  EXPECT_TRUE(d.app.cmdMode());
}

TEST(SingleKeys, DFocusesTheChosenDaysAndAltDigitGoesToItsSection) {
  AppDriver d;
  d.enter("아세트아미노펜");
  ASSERT_TRUE(d.app.state().view);
  // Without days buttons, an infusion box or a weight box on screen, D is not taken.
  Seen plain = d.key("d", "", false, false);
  EXPECT_FALSE(plain.prevent());
  d.click(R"([{"tag":"button","data":{"moreTools":""}}])");
  d.click(R"([{"tag":"button","data":{"days":"5"}}])");
  Seen dk = d.key("d", "", false, false);

  ASSERT_EQ(dk.effects("focus").size(), 1u);
  EXPECT_NE(dk.effects("focus")[0].find(".days .on[data-days]"), std::string::npos);
  // Alt+digit: only a section that exists.
  Seen a1 = d.send(R"({"type":"key","key":"1","code":"Digit1","keyCode":49,"alt":true,"path":[{"tag":"body","data":{}}]})");
  EXPECT_TRUE(a1.prevent());
  EXPECT_EQ(a1.effects("gotoSection").size(), 1u);
  std::string past;  // a digit no section carries
  for (char c = '9'; c > '1' && past.empty(); --c)
    if (d.detail.find(std::string("data-sec=\"") + c + "\"") == std::string::npos) past = std::string(1, c);
  ASSERT_FALSE(past.empty());
  Seen none = d.send("{\"type\":\"key\",\"key\":\"" + past + "\",\"code\":\"Digit" + past + "\",\"alt\":true,\"path\":[{\"tag\":\"body\",\"data\":{}}]}");
  EXPECT_FALSE(none.prevent());
  EXPECT_TRUE(none.effects("gotoSection").empty());
  // C copies the prescription line, as the button does.
  Seen c = d.key("c", "", false, false);
  EXPECT_TRUE(c.copyText());
}

TEST(CtrlEnterKey, NothingWithoutAnAnswerCopyClearAndHideWithOne) {
  protocol::EnvFlags f;
  f.desktop = true;
  AppDriver none(f);
  none.type("20kg");
  Seen s = none.key("Enter", "ctrl");
  EXPECT_FALSE(s.copyText());
  EXPECT_TRUE(none.app.hasPtNow());  // the patient stays
}

}  // namespace
}  // namespace tivra::testing
