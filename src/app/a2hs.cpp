// The add-to-home-screen line of the phone layout: shown once per device under a touch screen when
// the page can be installed and is not yet; closed by its button or used through the browser's offer.
#include "app/app.h"

#include "lib/data/json.h"
#include "lib/layout/layout.h"
#include "ui/a2hs.h"

namespace tivra {

namespace P = protocol;

namespace {
constexpr const char* kLayer = "a2hs";
}

void App::a2hsSync() {
  if (a2hsDone_ || !(compact() && flags_.coarse && !flags_.desktop)) return;
  a2hsDone_ = true;
  if (flags_.standalone || !flags_.manifest || env_.storage.get(A2HS_KEY)) return;
  // Storage that does not keep the mark counts as holding it: the line would come back at every start.
  std::string now = json::number(env_.clock.nowMs());
  env_.storage.set(A2HS_KEY, now);
  if (env_.storage.get(A2HS_KEY) != std::optional<std::string>(now)) return;
  a2hsShown_ = true;
  effect(P::layer(kLayer, ui::a2hsHtml(flags_.ios, flags_.installable)));
}

bool App::onA2hsClick(const P::Event& e) {
  bool add = e.closest("a2hsAdd") != nullptr;
  if (!add && !e.closest("a2hsClose")) return false;
  if (add) effect(P::install());
  a2hsShown_ = false;
  effect(P::layer(kLayer, std::nullopt));
  return true;
}

void App::onInstallable() {
  if (a2hsShown_) frame_.attrs.push_back({"a2hs-add", {"hidden", std::nullopt}});
}

}  // namespace tivra
