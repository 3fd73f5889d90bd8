// commands/: the keyboard shortcut table, the Enter rule and the command list's items.
// One table of shortcuts serves the key handling and the shortcut rows of the command list.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

struct Shortcut {
  std::string_view keys, label;
  std::string_view mark;  // "web": not listed inside the desktop host; "pc": not under a coarse pointer
};

inline constexpr std::array<Shortcut, 10> SHORTCUTS = {{
    {"Enter", "처방 복사 — 창 · 환자 막대 그대로", ""},
    {"Ctrl Enter", "복사 + 비우기 (설치형은 창 숨김)", ""},
    {"↑ ↓", "목록 이동 (결과 · 명령 목록만)", ""},
    {"Ctrl K", "검색창 + 명령 목록", ""},
    {"Esc", "닫기 → 검색창 → (빈 검색창) 숨김", ""},
    {"Alt 1–9", "섹션으로", ""},
    {"C", "처방 복사", ""},
    {"D", "용량 · 일수 칸", ""},
    {"/", "검색창", "web"},
    {"Ctrl Shift W", "창 넓게 ↔ 기본", "pc"},
}};

// The command list's groups in display order.
inline constexpr std::array<std::string_view, 6> CMD_GROUPS = {"자세히", "이 카드", "글로 내기", "도구", "묶음", "설정 · 가져오기"};

struct CmdItem {
  std::string group, id, label, hint;
  bool readOnly = false;
  bool operator==(const CmdItem&) const = default;
};

// What Enter should do, from the key and the focus.
struct EnterState {
  bool mods = false;       // Ctrl, Shift, Alt or the command key held
  bool composing = false;  // Hangul composition in progress
  std::string focusTag;    // tag name of the focused element, lower case ("" for the page body)
  bool viewOpen = false;
  std::string inputText;
  std::optional<std::string> openedText;
};

// "none", "copy" or "open".
std::string enterAction(const EnterState& s);

// The items grouped in CMD_GROUPS order (items of other groups are left out), empty groups left out.
std::vector<std::pair<std::string, std::vector<CmdItem>>> groupCmds(const std::vector<CmdItem>& items);
// The items matching the typed text: all for blank text, none for exactly "용량", else those whose
// label, hint and group together hold every word (case-insensitive).
std::vector<CmdItem> filterCmds(const std::vector<CmdItem>& items, std::string_view text);

struct ShortcutOpts {
  bool installed = false, coarse = false;
  std::optional<std::string> hotkey;  // the desktop hot key's id, when known
};
// One read-only row per shortcut that applies, and inside the desktop host the global hot key.
std::vector<CmdItem> shortcutItems(const ShortcutOpts& o);

}  // namespace tivra
