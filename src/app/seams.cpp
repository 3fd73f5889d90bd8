// The neutral defaults of the controller's seams.
#include "app/seams.h"

namespace tivra {

Seams defaultSeams() {
  Seams s;
  s.enterAction = [](const EnterState& e) -> std::string {
    if (e.mods || e.composing) return "none";
    if (e.focusTag == "button" || e.focusTag == "a" || e.focusTag == "select" || e.focusTag == "textarea") return "none";
    if (e.viewOpen && e.openedText && e.inputText == *e.openedText) return "copy";
    return "open";
  };
  s.claims = [](const std::string&) { return false; };
  s.isQuestionLike = [](const std::string&) { return false; };
  s.wrongResultHtml = [] { return std::string(); };
  s.missingItemHtml = [](const std::string&) { return std::string(); };
  s.noResultChips = [](const std::string&) { return std::string(); };
  s.setPreview = [](const Hit&) { return std::optional<std::string>(); };
  s.screenHtml = [](const View&) { return std::optional<std::string>(); };
  s.answer = [](const View&) { return std::optional<CopyAnswer>(); };
  return s;
}

}  // namespace tivra
