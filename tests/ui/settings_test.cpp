// The settings pages: the update line's texts, and what a browser and the desktop host each draw.
#include <gtest/gtest.h>

#include "ui/settings.h"

namespace tivra::ui {
namespace {

// Plain substring search; the tests look for attributes and phrases, not for whole pages.
bool has(const std::string& h, const std::string& s) { return h.find(s) != std::string::npos; }

TEST(SettingsUi, UpdateLines) {
  struct Case {
    const char* state;
    std::string want;
  } cases[] = {
      {"checking", "확인하는 중…"},
      {"latest", "최신입니다 (v0.6.5)"},
      {"update", "새 버전 v0.7.0 — <button type=\"button\" class=\"btn sm\" data-install-update>설치</button>"},
      {"error", "확인 실패: 인터넷 · 서버 문제"},
      {"store", "Microsoft Store 에서 업데이트됩니다"},
      {"web", "웹은 새로 고침이면 새 판을 받습니다"},
      {"installing", "내려받아 설치하는 중 — 끝나면 앱이 다시 시작됩니다"},
      {"installFailed", "설치 실패 — 인터넷 · 서버 문제. 잠시 뒤 다시 시도하세요"},
      {"", ""},
  };
  // The current version appears in the "latest" line and the new one in the "update" line. An
  // empty state gives an empty string.
  for (const Case& c : cases) EXPECT_EQ(updateLineHtml(c.state, "0.6.5", "0.7.0"), c.want) << c.state;
}

TEST(SettingsUi, ABrowserHasNoDesktopRows) {
  // Desktop is left at its default here, and the test moves between pages by setting page before
  // each render.
  SettingsView v;
  v.version = "0.6.5";
  v.page = "text";
  std::string text = settingsBody(v);
  EXPECT_TRUE(has(text, "data-theme-set=\"dark\""));
  EXPECT_TRUE(has(text, "(웹은 창을 직접 넓혀도 됩니다). Ctrl+Shift+W 로도 바꿉니다."));
  EXPECT_FALSE(has(text, "data-autostart"));
  EXPECT_FALSE(has(text, "data-hotkey"));
  v.page = "info";
  std::string info = settingsBody(v);
  EXPECT_TRUE(has(info, "<b>v0.6.5</b>"));
  EXPECT_FALSE(has(info, "data-check-update"));
  // A coarse pointer removes the shape choice from the text page.
  v.coarse = true;
  v.page = "text";
  EXPECT_FALSE(has(settingsBody(v), "data-shape"));
}

TEST(SettingsUi, TheDesktopHostDrawsItsChoices) {
  SettingsView v;
  v.version = "0.6.5";
  v.desktop = true;
  v.page = "text";
  v.hotkey = "alt+space";
  // Only the showing time is set, so the search time is printed as a dash.
  v.showMs = 12;
  std::string text = settingsBody(v);
  EXPECT_TRUE(has(text, "Windows 를 켤 때 트레이로 켜기"));
  EXPECT_TRUE(has(text, "class=\"on\" aria-pressed=\"true\" data-hotkey=\"alt+space\""));
  EXPECT_TRUE(has(text, "실측 12 ms · 검색 — ms"));
  EXPECT_FALSE(has(text, "(웹은 창을 직접 넓혀도 됩니다)"));
  v.page = "info";
  EXPECT_TRUE(has(settingsBody(v), "data-check-update"));
  // The store channel swaps the check button for a note that updates come through the Store, and
  // marks the version.
  v.channel = "store";
  std::string store = settingsBody(v);
  EXPECT_TRUE(has(store, "v0.6.5 (Store)"));
  EXPECT_TRUE(has(store, "Microsoft Store 의 &#39;라이브러리 › 업데이트 받기&#39;에서 업데이트됩니다."));
  EXPECT_FALSE(has(store, "data-check-update"));
}

TEST(SettingsUi, FirstPageRowsAndTheHcpDialog) {
  // No page is set, which yields the first page with its summary rows.
  SettingsView v;
  v.version = "0.6.5";
  v.labelsDate = "2026-11-30";
  v.unsentReports = 2;
  std::string home = settingsBody(v);
  EXPECT_TRUE(has(home, "식약처 허가정보 2026-11-30 · 못 보낸 신고 2"));
  EXPECT_TRUE(has(home, "AI 질문에만 필요"));
  EXPECT_FALSE(has(home, "운영자"));
  // The start button needs both a chosen role and the second argument true: an empty role or a
  // false flag leaves it disabled.
  EXPECT_TRUE(has(hcpHtml("", false), "data-hcp-start disabled"));
  EXPECT_TRUE(has(hcpHtml("간호사", false), "data-hcp-start disabled"));
  EXPECT_FALSE(has(hcpHtml("간호사", true), "data-hcp-start disabled"));
}

}  // namespace
}  // namespace tivra::ui
