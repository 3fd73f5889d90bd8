// The operator page in the settings: whether the signed-in member is an operator (checked once per
// sign-in when the settings' first page opens), and the member list, kept in memory only while the
// page shows.
#include "app/app.h"

namespace tivra {

namespace P = protocol;

bool App::isOperator() const { return opsAdmin_ || (acct_ && acct_->s.me && acct_->s.me->isAdmin); }

void App::opsCheck() {
  account::Supa* supa = accountSupa();
  if (opsChecked_ || !supa || !supa->hasSession()) return;
  acct();  // makes the account service (sends nothing)
  if (!acctService_) return;
  opsChecked_ = true;
  acctService_->restore([this](account::Outcome<std::optional<account::Me>> o) {
    if (!o.isOk()) {
      opsChecked_ = false;  // a later opening checks again
      return;
    }
    bool admin = *o.value && (*o.value)->isAdmin;
    if (admin == opsAdmin_) return;
    opsAdmin_ = admin;
    if (state_.settings && settingsPage_.empty()) renderOverlay();
  });
}

void App::openOps() {
  if (!isOperator()) return;
  settingsPage_ = "ops";
  loadOps();
}

void App::loadOps() {
  ops_ = account::OpsState{std::nullopt, "loading", ""};
  renderOverlay();
  acct();
  if (!acctService_) {
    ops_ = account::OpsState{std::nullopt, "error", "불러오지 못했습니다."};
    renderOverlay();
    return;
  }
  acctService_->adminMembers([this](account::Outcome<account::AdminMembers> o) {
    if (!state_.settings || settingsPage_ != "ops") return;  // left meanwhile: the reply is dropped
    if (o.isOk()) {
      ops_ = account::OpsState{std::move(o.value), "ok", ""};
    } else {
      const std::string& code = o.error->code;
      if (code == "not_admin") opsAdmin_ = false;
      ops_ = account::OpsState{std::nullopt, "error",
                               code == "not_admin" ? "관리자 계정만 볼 수 있습니다."
                               : code == "network" ? "서버에 연결하지 못했습니다."
                                                   : "불러오지 못했습니다."};
    }
    renderOverlay();
  });
}

void App::opsAfterStatus(const std::optional<account::Me>& me) {
  opsAdmin_ = me && me->isAdmin;
  opsChecked_ = me.has_value();
  if (opsAdmin_) return;
  ops_ = {};
  if (state_.settings && settingsPage_ == "ops") {
    settingsPage_.clear();
    renderOverlay();
  }
}

bool App::onOpsClick(const P::Event& e) {
  if (!state_.settings || settingsPage_ != "ops" || !e.closest("opsReload")) return false;
  loadOps();
  return true;
}

}  // namespace tivra
