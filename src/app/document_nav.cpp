// Navigation inside the open document: a section under the sticky index (two passes, folds opened),
// a source in the evidence line, the index button of the section in view, the sticky offset, and
// the weight tables fitted to their width. The page measures and scrolls; the controller decides.
#include "app/app.h"

namespace tivra {

namespace P = protocol;

namespace {
constexpr const char* kDoc = "#detail article.doc";
constexpr const char* kToc = "#detail article.doc > .toc";
constexpr double kTocGap = 2;       // pixels left between the index and the section's top
constexpr double kSpySlack = 16;    // a section counts as reached this far below the index
constexpr double kCompactMax = 640;  // up to this width tables are always drawn as blocks
}  // namespace

void App::gotoSection(const std::string& id) {
  effect(P::gotoSection("#detail #sec-" + id, docToc_ ? std::optional<std::string_view>(kToc) : std::nullopt, kTocGap,
                        id == "lbl"));
  markToc(id);
}

void App::gotoSource(const std::string& id) {
  std::string sel = "#detail #src-" + id;
  effect(P::reveal(sel, "center", true));
  effect(P::restartClass(sel, "flash"));
}

void App::markToc(const std::string& id) {
  effect(P::mark("#detail [data-toc], #side [data-outline]", {"toc", "outline"}, id, "on"));
}

void App::wireToc() {
  if (!docToc_) return;
  effect(P::stickyTop(kDoc, {"#detail article.doc .patient", "header.top"}, "--toc-top"));
  tocSpy();
}

void App::tocSpy() {
  if (!docToc_) return;
  effect(P::positions("spy", "#detail article.doc > .sec, #detail article.doc > .v4more > .mrow", kToc));
}

void App::onPositions(const P::Event& e) {
  if (e.name != "spy" || e.items.empty()) return;
  // The last section whose top has reached the index's bottom; without one, the first.
  double edge = e.edge.value_or(0) + kSpySlack;
  std::string current = e.items.front().first;
  for (const auto& [id, top] : e.items)
    if (top <= edge) current = id;
  if (current.rfind("sec-", 0) == 0) current = current.substr(4);
  markToc(current);
}

void App::fitTables() { effect(P::fit("#detail table.wt", "blocks", flags_.width <= kCompactMax)); }

}  // namespace tivra
