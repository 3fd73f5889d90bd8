// The settings dialog: its pages (home, text and window, data, information), the hot-key block, the
// update result line, folded explanations and the first-run confirmation dialog.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivra::ui {

inline constexpr std::string_view ACCOUNT_LINE_SUB = "AI 질문에만 필요";

// What the pages show; the controller fills it.
struct SettingsView {
  std::string page;   // "" (first page), "text", "data", "acct", "info" or "ops"
  std::string text = "m", theme = "system";
  bool desktop = false, coarse = false;
  bool mini = false;       // the small-window row (a browser page that is not itself the small window)
  bool shapeWide = false;  // the wide window shape is chosen
  std::string channel = "web", version;
  std::optional<bool> autostart;
  std::string hotkey = "ctrl+space";
  bool clipSearch = false;
  std::optional<double> showMs, searchMs;
  std::string labelsDate, listDate, oldNamesDate;
  std::optional<size_t> oldNamesCount;
  size_t drugs = 0, products = 0, cards = 0;
  int unsentReports = 0;
  bool operatorRow = false;
  bool usage = false;
  std::string guideUrl;
  std::string updateLine;  // HTML of the update result field
  std::string accountHtml, opsHtml, reportHtml;  // pages and sections other screens draw
};

// A folded explanation: summary "i" (named "설명"), body the text.
std::string tipHtml(std::string_view text);
// The window-width row (none under a coarse pointer).
std::string layoutSection(bool shapeWide, bool desktop);
std::string hotkeySection(const SettingsView& v);
std::string settingsBody(const SettingsView& v);
// The modal with its backdrop.
std::string settingsDialogHtml(const SettingsView& v);

// The update result line of a state: "checking", "latest", "update" (with the found version), "error",
// "store", "web", "installing", "installFailed"; HTML.
std::string updateLineHtml(std::string_view state, std::string_view running, std::string_view found = {});

// The first-run confirmation dialog: role buttons, the box and "시작" (disabled unless it may start).
std::string hcpHtml(std::string_view role, bool ok);

}  // namespace tivra::ui
