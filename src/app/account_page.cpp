// The account page in the controller: made on first use, drawn into the settings overlay so that typed
// addresses and passwords survive every redraw, its actions, the AI door after account events, and
// sign-in returns found in the page's address (a return this browser did not start is only adopted
// after the member says yes).
#include "app/app.h"

#include "account/view.h"
#include "config/links.h"
#include "lib/data/json.h"
#include "lib/server/token.h"
#include "lib/text/jstrim.h"
#include "ui/html.h"

namespace tivra {

namespace P = protocol;

void App::installAccount() {
  seams_.settingsPage = [this](const std::string& page) {
    if (page == "acct") return accountPageHtml();
    if (page == "reports") return feedbackSection();
    if (page == "ops") return account::opsPageHtml(ops_);
    return std::string();
  };
  seams_.signupForm = [this] { openAccount(true); };
}

account::AccountModel& App::acct() {
  if (!acct_) {
    account::Supa* supa = accountSupa();
    if (supa) acctService_ = std::make_unique<account::AccountService>(*supa, [] { return std::string(WEB_APP_URL); });
    account::AccountOptions o;
    o.onChange = [this] { renderAccount(); };
    o.toast = [this](const std::string& t) { toast(t); };
    o.onStatus = [this](const std::optional<account::Me>& me) { onAccountStatus(me); };
    o.quota = [this](std::function<void(std::optional<account::AccountQuota>)> then) { accountQuota(std::move(then)); };
    o.started = [this] { account::markAuthPending(env_.storage, env_.clock.nowMs()); };
    acct_ = std::make_unique<account::AccountModel>(acctService_.get(), std::move(o));
  }
  return *acct_;
}

void App::openAccount(bool signup) {
  bool was = acctShown();
  state_.picker.reset();
  state_.settings = true;
  settingsPage_ = "acct";
  if (!was) {
    acctKey_.clear();
    render();
  }
  acct().open();
  if (signup && !acct().s.me) acct().setAuthMode("signup");
  renderAccount();
  if (!flags_.coarse) effect(P::focus("#acct-root input", false));
}

std::string App::accountPageHtml() {
  account::AccountViewOptions o{flags_.file, false, true};
  return "<div id=\"acct-root\" data-account-root>" + account::accountHtml(acct().s, o) + "</div>";
}

void App::renderAccount() {
  if (acctShown()) renderOverlay();
}

bool App::keepAccountForm() {
  account::AccountModel& m = acct();
  std::string key = account::screenKey(m.s);
  bool form = account::screenOf(m.s) == "auth" || account::screenOf(m.s) == "confirm";
  if (key != acctKey_ || !form) return false;
  // The same form on screen: only the error line and the busy marks change; typed fields stay.
  frame_.regions.push_back({"ac-err", ui::esc(m.s.err), ""});
  frame_.attrs.push_back({"ac-submit", {"disabled", m.s.busy ? std::optional<std::string>("") : std::nullopt}});
  frame_.regions.push_back({"ac-submit", ui::esc(account::submitText(m.s)), ""});
  return true;
}

void App::drawAccountOverlay(const std::string& html) {
  std::string key = account::screenKey(acct().s);
  bool changedScreen = key != acctKey_;
  acctKey_ = key;
  if (changedScreen) acctFields_.clear();
  drawn_.erase("overlay");  // always patched: a focused field survives
  std::erase_if(frame_.regions, [](const P::Region& r) { return r.id == "overlay"; });  // one drawing a frame
  region("overlay", html, "patch");
  if (changedScreen && !flags_.coarse) effect(P::focus("#acct-root input, #acct-root button.btn", false));
}

// ---- Events ------------------------------------------------------------------------------------------

bool App::onAccountClick(const P::Event& e) {
  if (!acctShown()) return false;
  account::AccountModel& m = acct();
  if (const P::Node* n = e.closest("acSubmit")) {
    (void)n;
    if (const P::Node* f = e.closest("acForm")) submitAccountForm(*f->attr("acForm"));
    return true;
  }
  const P::Node* n = e.closest("ac");
  if (!n) return false;
  std::string what = *n->attr("ac");
  std::string arg = n->attr("arg") ? *n->attr("arg") : "";
  auto typed = [&]() -> std::optional<std::string> {
    auto it = acctFields_.find("email");
    return it == acctFields_.end() ? std::nullopt : std::optional(it->second);
  };
  if (what == "mode") m.setAuthMode(arg, typed());
  else if (what == "policy") {
    if (auto t = typed()) m.s.email = jsTrim(*t);
    m.openPolicy(arg);
    effect(P::scroll("#acct-root", "start"));
  } else if (what == "policy-close") m.closePolicy();
  else if (what == "reset-again") m.resetSend(m.s.email);
  else if (what == "confirm-resend") m.resendConfirm();
  else if (what == "confirm-done") m.confirmDone();
  else if (what == "ask") {
    state_.settings = false;
    settingsPage_.clear();
    render();
    std::string tab = aiResume_.value_or("free");
    aiResume_.reset();
    if (tab == "card" && aiOpenItem()) openChat("card");
    else openAsk();
  } else if (what == "signout") m.signOut();
  else if (what == "delete") m.askDelete(true);
  else if (what == "delete-cancel") m.askDelete(false);
  else if (what == "delete-go") m.deleteAccount();
  else if (what == "retry") m.retry();
  else if (what == "link-yes" && linkWaiting_) {
    account::AuthReturn r = *linkWaiting_;
    linkWaiting_.reset();
    m.s.linkAsk.reset();
    adoptReturn(r);
  } else if (what == "link-no") {
    linkWaiting_.reset();
    m.s.linkAsk.reset();
    m.setNotice("링크로 로그인하지 않았습니다.");
  }
  return true;
}

bool App::onAccountField(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t || !t->attr("acField") || !acctShown()) return false;
  const std::string& name = *t->attr("acField");
  if (e.type == "change" && (name == "terms" || name == "privacy")) acctFields_[name] = e.checked ? "1" : "";
  else if (e.value) acctFields_[name] = *e.value;
  return true;
}

bool App::onAccountKey(const P::Event& e) {
  const P::Node* t = e.target();
  if (e.key != "Enter" || e.composing || e.keyCode == 229 || !t || !t->attr("acField") || t->tag != "input") return false;
  if (!acctShown()) return false;
  frame_.prevent = true;
  if (const P::Node* f = e.closest("acForm")) submitAccountForm(*f->attr("acForm"));
  return true;
}

void App::submitAccountForm(const std::string& form) {
  account::AccountModel& m = acct();
  auto field = [&](const std::string& k) {
    auto it = acctFields_.find(k);
    return it == acctFields_.end() ? std::string() : it->second;
  };
  std::string email = acctFields_.count("email") ? field("email") : m.s.email;
  if (form == "login") m.login(email, field("password"));
  else if (form == "signup") m.signup(email, field("password"), !field("terms").empty(), !field("privacy").empty());
  else if (form == "reset-send") m.resetSend(email);
  else if (form == "reset-done") m.resetDone(field("code"), field("password"));
  acctFields_.erase("password");
  effect(P::setValue("#acct-root input[type=password]", ""));
}

// ---- The AI door after account events ------------------------------------------------------------------

void App::onAccountStatus(const std::optional<account::Me>& me) {
  opsAfterStatus(me);
  if (!me) {
    ai_.first.reset();
    ai_.gate = "login";
    ai_.remaining.reset();
    ai_.newAccount = ai_.deviceOut = false;
    ai_.expired = acct_ && acct_->s.notice == account::kSessionExpired;
    ai_.at = 0;
  } else {
    ai_.gate = me->status == "banned" ? "banned" : "ok";
    ai_.expired = false;
    ai_.at = 0;
  }
  syncAiViews();
  if (me && me->status != "banned" && aiResume_ && acctShown() && !(acct_ && acct_->s.welcome)) {
    std::string tab = *aiResume_;
    aiResume_.reset();
    state_.settings = false;
    settingsPage_.clear();
    render();
    if (tab == "card" && aiOpenItem()) openChat("card");
    else openAsk();
  }
}

void App::accountQuota(std::function<void(std::optional<account::AccountQuota>)> then) {
  aiQuotaWaiters_.push_back([this, then = std::move(then)](bool ok) {
    if (!ok || !ai_.remaining) return then(std::nullopt);
    int limit = ai_.limit > 0 ? ai_.limit : ai_.newAccount ? ai::kAiNewDaily : ai::kAiDaily;
    then(account::AccountQuota{*ai_.remaining, limit, ai_.newAccount});
  });
  refreshAiQuota(true);
}

// ---- Sign-in returns ---------------------------------------------------------------------------------

bool App::authFromUrl(const std::string& search, const std::string& hash) {
  auto r = account::readAuthReturn(search, hash);
  if (!r) return false;
  // Tokens never stay in the address.
  std::string kept = account::cleanAuthUrl("", search, hash);
  size_t h = kept.find('#');
  effect(P::address(kept.substr(0, h), h == std::string::npos ? "" : kept.substr(h)));
  applyAuthReturn(*r);
  return true;
}

void App::applyAuthReturn(const account::AuthReturn& r) {
  account::Supa* supa = accountSupa();
  if (!supa || r.kind == "ignore" || r.kind == "code") return;  // Google sign-in is off: no code is awaited
  bool before = supa->hasSession();
  if (r.kind == "error") {
    openAccount(false);
    acct().setNotice(std::string(before ? account::kLinkFailedKept : account::kLinkFailed));
    return;
  }
  if (!account::authPending(env_.storage, env_.clock.nowMs())) {
    // Not started in this browser: a crafted link could sign in to someone else's account. Ask first,
    // naming the account's address.
    rapidjson::Document claims;
    std::string email;
    if (tokenClaims(r.accessToken, claims)) email = json::str(claims, "email").value_or("");
    if (email.empty()) {
      openAccount(false);
      acct().setNotice(std::string(before ? account::kLinkFailedKept : account::kLinkFailed));
      return;
    }
    linkWaiting_ = r;
    openAccount(false);
    acct().s.linkAsk = email;
    renderAccount();
    return;
  }
  adoptReturn(r);
}

void App::adoptReturn(const account::AuthReturn& r) {
  account::Supa* supa = accountSupa();
  if (!supa) return;
  bool before = supa->hasSession();
  account::AuthTokens t;
  t.accessToken = r.accessToken;
  t.refreshToken = r.refreshToken;
  if (r.expiresIn) {
    char* end = nullptr;
    double v = std::strtod(r.expiresIn->c_str(), &end);
    if (end && *end == 0) t.expiresIn = v;
  }
  rapidjson::Document claims;
  if (tokenClaims(r.accessToken, claims)) {
    t.userId = json::str(claims, "sub");
    t.userEmail = json::str(claims, "email");
  }
  account::AdoptResult a = supa->adoptSession(t);
  if (a.kind == "ok") {
    account::clearAuthPending(env_.storage);
    acct().setWelcome(true);
    ai_.gate = "ok";
    ai_.expired = false;
    ai_.at = 0;
    openAccount(false);
  } else if (a.kind == "other_user") {
    openAccount(false);
    acct().setNotice(std::string(account::kLinkOtherAccount));
  } else {
    openAccount(false);
    acct().setNotice(std::string(before ? account::kLinkFailedKept : account::kLinkFailed));
  }
}

}  // namespace tivra
