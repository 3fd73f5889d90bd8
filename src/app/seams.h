// The places where screens and features of their own plug into the controller. Each seam has a
// neutral default here; the feature that owns it replaces the default when it exists.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "lib/search/hit.h"

namespace tivra {

struct View;

// What Enter should do, from the key and the focus (the keyboard shortcuts own this rule).
struct EnterState {
  bool mods = false;       // Ctrl, Shift, Alt or the command key held
  bool composing = false;  // Hangul composition in progress
  std::string focusTag;    // tag name of the focused element, lower case ("" for the page body)
  bool viewOpen = false;
  std::string inputText;
  std::optional<std::string> openedText;
};

// The answer on screen that the copy buttons and the copy keys copy.
struct CopyAnswer {
  std::string text;  // the prescription line
};

struct Seams {
  // "none", "copy" or "open".
  std::function<std::string(const EnterState&)> enterAction;
  // The situation-sheet view claims the query (Enter then stays silent: the sheet is the answer).
  std::function<bool(const std::string& query)> claims;
  // The text reads as a question for the AI assistant.
  std::function<bool(const std::string& text)> isQuestionLike;
  // The content-report link under the list (wrong result) and under the no-result screen (missing item).
  std::function<std::string()> wrongResultHtml;
  std::function<std::string(const std::string& query)> missingItemHtml;
  // The abbreviation and near-topic chips of the no-result screen.
  std::function<std::string(const std::string& query)> noResultChips;
  // The set preview button above the rows when the first row is a set (none: no preview).
  std::function<std::optional<std::string>(const Hit& first)> setPreview;
  // The HTML of an open screen (none: the plain titled screen).
  std::function<std::optional<std::string>(const View& view)> screenHtml;
  // The answer of the open screen (none: nothing to copy).
  std::function<std::optional<CopyAnswer>(const View& view)> answer;
};

// The defaults: the Enter rule as the keyboard shortcuts state it, and "nothing" for every other seam.
Seams defaultSeams();

}  // namespace tivra
