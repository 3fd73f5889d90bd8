// The neutral defaults of the controller's seams.
#include "app/seams.h"

#include "app/app.h"
#include "config/links.h"
#include "ui/aichat/question.h"
#include "ui/html.h"

namespace tivra {

// Fills the seams with neutral functions, so the controller can call them before a feature
// replaces them, and a wrapper such as installScreens can keep the earlier function as its
// fallback. A few do real work already: the question test, the product chip, the review address
// and the share link. weightRow and setItem are left unset, so a caller must test those two before
// calling; an empty std::function throws when called.
Seams defaultSeams() {
  Seams s;
  s.chat.isOpen = [] { return false; };
  s.settingsPage = [](const std::string&) { return std::string(); };
  s.pickerHtml = [](const std::string&) { return std::string(); };
  s.signupForm = [] {};
  s.chat.close = [] {};
  s.chat.open = [](const View*) {};
  s.claims = [](const std::string&) { return false; };
  s.isQuestionLike = [](const std::string& text) { return ui::aichat::isQuestionLike(text); };
  s.wrongResultHtml = [] { return std::string(); };
  s.missingItemHtml = [](const std::string&) { return std::string(); };
  s.noResultChips = [](const std::string&) { return std::string(); };
  s.setPreview = [](const Hit&) { return std::optional<std::string>(); };
  // No value means not drawn here, which lets the chain go on to the tool screens; an empty string
  // would count as a drawn screen and stop it.
  s.screenHtml = [](const View&) { return std::optional<std::string>(); };
  s.answer = [](const View&) { return std::optional<CopyAnswer>(); };
  s.safety.pregnancy = [](const Drug&) { return PregFact{}; };
  s.safety.lactation = [](const Drug&) { return LactFact{}; };
  s.safety.durTags = [](const Drug&, std::optional<double>) { return std::string(); };
  s.safety.durPanel = [](const Drug&, const Product*, std::optional<double>) { return std::string(); };
  s.safety.recallBadge = [](const Product&) { return std::string(); };
  s.safety.recallFacts = [](const Product&) { return std::string(); };
  s.safety.supplyLine = [](const Drug&) { return std::string(); };
  // The product shown, by name, until it can be chosen here.
  s.products.chip = [](const Drug&, const Product& p) {
    // The name is escaped because it goes straight into markup.
    return "<span class=\"pchip\"><b>" + ui::esc(productDisplayName(p)) + "</b></span>";
  };
  s.products.brandRow = [](const Drug&, const Product&) { return std::string(); };
  s.products.prodMl = [](const Drug&, const RxLine&) { return std::string(); };
  s.products.sameRow = [](const Drug&, const RxLine&) { return std::string(); };
  s.infusion = [](const Drug&) { return std::string(); };
  s.reportLine = [](const std::string&) { return std::string(); };
  s.aiBox = [](const std::string&) { return std::string(); };
  s.reviewUrl = REVIEW_URL;
  s.shareLink = [](const View& v) {
    bool shareable = v.kind == "drug" || v.kind == "set" || v.kind == "card" || v.kind == "supply" || v.kind == "tool";
    // Each shareable kind gets the same start address, without the screen's id; other kinds get no
    // value, which drawDrug reads as no share link.
    return shareable ? std::optional<std::string>(WEB_APP_URL) : std::nullopt;
  };
  s.mineStar = [](const std::string&) { return std::string(); };
  return s;
}

}  // namespace tivra
