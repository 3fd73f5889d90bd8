// The Enter rule, the grouping and filtering of commands and the shortcut rows.
#include "lib/commands/commands.h"

#include "lib/text/jstrim.h"

namespace tivra {

// Focus on a button, link, select or textarea gives "none" before the view is looked at; an input
// field is not in that list and goes on. Text edited since the view was opened no longer equals
// openedText, so Enter opens again instead of copying.
std::string enterAction(const EnterState& s) {
  if (s.mods || s.composing) return "none";
  const std::string& t = s.focusTag;
  if (t == "button" || t == "a" || t == "select" || t == "textarea") return "none";
  if (s.viewOpen && s.openedText && s.inputText == *s.openedText) return "copy";
  return "open";
}

std::vector<std::pair<std::string, std::vector<CmdItem>>> groupCmds(const std::vector<CmdItem>& items) {
  std::vector<std::pair<std::string, std::vector<CmdItem>>> out;
  // The outer walk over CMD_GROUPS fixes the group order, while items keep their given order
  // within a group.
  for (std::string_view g : CMD_GROUPS) {
    std::vector<CmdItem> in;
    for (const CmdItem& it : items)
      if (it.group == g) in.push_back(it);
    if (!in.empty()) out.emplace_back(std::string(g), std::move(in));
  }
  return out;
}

namespace {
// ASCII letters lowered; Korean has no case.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\n' && s[j] != '\r') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}
}  // namespace

std::vector<CmdItem> filterCmds(const std::vector<CmdItem>& items, std::string_view text) {
  std::string t = lower(jsTrim(std::string(text)));
  if (t.empty()) return items;
  if (t == "용량") return {};
  std::vector<std::string> ws = words(t);
  std::vector<CmdItem> out;
  for (const CmdItem& it : items) {
    // The joining spaces keep two fields from running together into a false match. Words hold no
    // blanks, so each must lie inside one field, though different words may match different
    // fields.
    std::string hay = lower(it.label + " " + it.hint + " " + it.group);
    bool all = true;
    for (const std::string& w : ws) all = all && hay.find(w) != std::string::npos;
    if (all) out.push_back(it);
  }
  return out;
}

std::vector<CmdItem> shortcutItems(const ShortcutOpts& o) {
  std::vector<CmdItem> out;
  for (const Shortcut& s : SHORTCUTS) {
    if (s.mark == "web" && o.installed) continue;
    if (s.mark == "pc" && o.coarse) continue;
    // The word enter in the hint lets that search find each of these rows, not just those with
    // Enter in their keys. Ctrl K gets the id "key:Ctrl K".
    out.push_back({"설정 · 가져오기", "key:" + std::string(s.keys), std::string(s.keys) + " — " + std::string(s.label),
                   "단축키 키 enter", true});
  }
  if (o.installed && o.hotkey)
    out.push_back({"설정 · 가져오기", "key:global", *o.hotkey + " — 어디서나 티브라 부르기", "단축키 키", true});
  return out;
}

}  // namespace tivra
