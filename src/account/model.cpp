// The account page's state machine.
#include "account/model.h"

#include "account/errors.h"
#include "ai/limits.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra::account {

// Drives the account page from one state record: operations change s, call the backend and end in
// changed(), which lets the owner redraw. Requests other than restore, quota and sign-out go
// through run(), which holds the busy flag and the error line, while a new or lost member goes
// through setMe(). The backend callbacks capture this, so the model must outlive its pending
// requests. screenOf derives the screen from the flags, and its first matching test wins: an open
// policy covers a boot error, and the banned test can read me because a missing member has already
// returned.
std::string screenOf(const AccountState& s) {
  if (!s.configured) return "off";
  if (s.loading) return "loading";
  if (s.policy) return "policy";
  if (!s.bootError.empty()) return "error";
  if (s.linkAsk) return "link";
  if (!s.me) return s.confirmPending.empty() ? "auth" : "confirm";
  return s.me->status == "banned" ? "banned" : "ready";
}

// Appends the parts of the state that alter a screen's layout, so a reset waiting for its code
// gives "auth|reset/code". busy, err and quota are left out, so a change in those alone keeps the
// key.
std::string screenKey(const AccountState& s) {
  std::string k = screenOf(s);
  if (k == "auth") k += "|" + s.authMode + "/" + s.resetStep;
  if (s.confirmDelete) k += "|del";
  if (s.me) k += "|" + s.me->status;
  if (s.welcome) k += "|w";
  if (!s.notice.empty()) k += "|n:" + s.notice;
  return k;
}

// Drops the detail for codes the table knows, except "unknown", whose general text says little
// without it.
std::string errText(const AccountError& e) {
  if (e.code == "unknown") return e.message();
  if (auto t = errorText(e.code)) return std::string(*t);
  return e.message();
}

AccountModel::AccountModel(AccountService* backend, AccountOptions options) : backend_(backend), o_(std::move(options)) {
  s.configured = backend_ != nullptr;
}

void AccountModel::changed() {
  if (o_.onChange) o_.onChange();
}

// The notice survives because setMe clears err and bootError but not notice; setMe also does the
// redraw.
void AccountModel::sessionEnded() {
  s.notice = std::string(kSessionExpired);
  s.authMode = "login";
  s.resetStep = "email";
  setMe(std::nullopt);
}

void AccountModel::setMe(std::optional<Me> me) {
  // Both comparisons need the old member, so they come before the move below. onStatus then fires
  // on a sign-in, a sign-out or a status change, not when the same status is set again.
  bool presence = me.has_value() != s.me.has_value();
  bool status = me && s.me && me->status != s.me->status;
  s.me = std::move(me);
  s.busy = false;
  s.bootError.clear();
  s.err.clear();
  s.confirmDelete = false;
  if (!s.me || s.me->status == "banned") s.quota.reset();
  if (!s.me) s.welcome = false;
  if ((presence || status) && o_.onStatus) o_.onStatus(s.me);
  if (s.me && s.me->status != "banned") loadQuota();
  changed();
}

void AccountModel::loadQuota() {
  auto store = [this](std::optional<AccountQuota> q) {
    // The answer can arrive after a sign-out or a ban, so the member is checked again; without
    // this a late reading would bring back the quota that setMe cleared.
    if (s.me && s.me->status != "banned") s.quota = q;
    changed();
  };
  if (o_.quota) return o_.quota(store);
  if (!backend_) return;
  backend_->quota([store](std::optional<int> n) {
    if (!n) return store(std::nullopt);
    // The service gives just a count, so the limit comes from kAiDaily, and a larger count is
    // capped to keep remaining within the limit.
    store(AccountQuota{std::min(*n, ai::kAiDaily), ai::kAiDaily, false});
  });
}

void AccountModel::open() {
  if (!backend_) {
    s.configured = false;
    return changed();
  }
  s.notice.clear();
  if (!backend_->hasSession()) {
    // A member still shown without a stored session means the session was lost, which earns the
    // expiry notice; a visitor who was not signed in just gets a redraw.
    if (s.me) sessionEnded();
    else changed();
    return;
  }
  // With a member already on the page the restore runs behind the current screen instead of
  // replacing it with the loading one.
  if (!s.me) s.loading = true;
  changed();
  backend_->restore([this](Outcome<std::optional<Me>> o) {
    s.loading = false;
    if (!o.isOk()) {
      s.bootError = errText(*o.error);
      return changed();
    }
    if (!*o.value) return sessionEnded();
    Me me = **o.value;
    // An unchanged status bypasses setMe, so a refresh does not wipe an open delete confirmation,
    // the error line or the busy flag, and onStatus stays quiet.
    if (s.me && s.me->status == me.status) {
      s.me = me;
      s.bootError.clear();
      loadQuota();
      return changed();
    }
    setMe(me);
  });
}

void AccountModel::setWelcome(bool on) {
  s.welcome = on;
  changed();
}

void AccountModel::setNotice(const std::string& text) {
  s.notice = text;
  s.authMode = "login";
  s.resetStep = "email";
  s.err.clear();
  changed();
}

void AccountModel::setAuthMode(const std::string& mode, std::optional<std::string> email) {
  // An unrecognised mode falls back to login, and the reset flow restarts at its email step. The
  // notice is kept for login, where an expiry message still has to be read.
  s.authMode = mode == "signup" || mode == "reset" ? mode : "login";
  s.resetStep = "email";
  s.err.clear();
  if (s.authMode != "login") s.notice.clear();
  if (email) s.email = jsTrim(*email);
  changed();
}

void AccountModel::consentNeeded() {
  s.err = std::string(kConsentNeeded);
  changed();
}

void AccountModel::run(std::function<void(std::function<void(std::optional<AccountError>)>)> op) {
  // One operation at a time: a second call while busy is dropped without a message. The operation
  // must either call the callback it is given or clear busy itself, as the success paths do
  // through setMe, or later calls stay blocked.
  if (s.busy || !backend_) return;
  s.busy = true;
  s.err.clear();
  changed();
  op([this](std::optional<AccountError> e) {
    s.busy = false;
    if (e) {
      // A rejected credential while a member is shown and the session is gone is treated as an
      // expired session, not as a mistyped password.
      if (e->code == "auth_invalid" && s.me && !backend_->hasSession()) return sessionEnded();
      s.err = errText(*e);
    }
    changed();
  });
}

void AccountModel::login(const std::string& email, const std::string& password) {
  s.email = jsTrim(email);
  if (s.email.empty() || password.empty()) {
    s.err = "이메일과 비밀번호를 넣어 주세요.";
    return changed();
  }
  run([this, password](auto done) {
    backend_->signIn(s.email, password, [this, done](Outcome<Me> o) {
      if (o.isOk()) {
        s.notice.clear();
        s.busy = false;
        return setMe(*o.value);
      }
      // confirmPending switches screenOf from "auth" to "confirm"; done still puts the error text
      // in the error line.
      if (o.error->code == "email_unconfirmed") s.confirmPending = s.email;
      done(o.error);
    });
  });
}

void AccountModel::signup(const std::string& email, const std::string& password, bool terms, bool privacy) {
  s.email = jsTrim(email);
  if (!validEmail(s.email)) s.err = std::string(kEmailCheck);
  else if (u16Length(password) < kMinPassword) s.err = std::string(*errorText("weak_password"));
  else if (!terms || !privacy) s.err = std::string(kConsentNeeded);
  else {
    s.welcome = true;
    if (o_.started) o_.started();
    return run([this, password](auto done) {
      backend_->signUp(s.email, password, [this, done](Outcome<Me> o) {
        if (o.isOk()) {
          s.notice.clear();
          s.busy = false;
          return setMe(*o.value);
        }
        s.welcome = false;
        // Here an unconfirmed email is the expected result of a sign-up, so done gets no error and
        // the page moves to the confirm screen without an error line.
        if (o.error->code == "email_unconfirmed") {
          s.confirmPending = s.email;
          return done(std::nullopt);
        }
        done(o.error);
      });
    });
  }
  changed();
}

void AccountModel::resendConfirm() {
  std::string to = s.confirmPending;
  if (o_.started) o_.started();
  run([this, to](auto done) {
    backend_->resendSignup(to, [this, done](Outcome<Nothing> o) {
      if (o.isOk() && o_.toast) o_.toast("확인 메일을 다시 보냈습니다");
      done(o.error);
    });
  });
}

void AccountModel::confirmDone() {
  // Copy the address before clearing it: the login form keeps it, and the empty confirmPending
  // lets screenOf return "auth" again.
  s.email = s.confirmPending;
  s.confirmPending.clear();
  setAuthMode("login");
}

void AccountModel::resetSend(const std::string& email) {
  s.email = jsTrim(email);
  if (!validEmail(s.email)) {
    s.err = std::string(kEmailCheck);
    return changed();
  }
  if (o_.started) o_.started();
  run([this](auto done) {
    backend_->sendRecovery(s.email, [this, done](Outcome<Nothing> o) {
      if (o.isOk()) s.resetStep = "code";
      done(o.error);
    });
  });
}

void AccountModel::resetDone(const std::string& code, const std::string& password) {
  // Accepts a digit followed by at least five digits or spaces, so "123 456" passes and "12345"
  // does not. The code goes to the backend as typed, spaces included.
  static const JsRegex codeForm = JsRegex::literal("^\\s*\\d[\\d\\s]{5,}$");
  if (!codeForm.test(code)) {
    s.err = "메일로 받은 6자리 코드를 넣어 주세요.";
    return changed();
  }
  if (u16Length(password) < kMinPassword) {
    s.err = std::string(*errorText("weak_password"));
    return changed();
  }
  run([this, code, password](auto done) {
    backend_->resetPassword(s.email, code, password, [this, done](Outcome<Me> o) {
      if (!o.isOk()) return done(o.error);
      s.authMode = "login";
      s.resetStep = "email";
      s.notice.clear();
      s.busy = false;
      setMe(*o.value);
      if (o_.toast) o_.toast("비밀번호를 바꿨습니다");
    });
  });
}

void AccountModel::signOut() {
  if (s.busy || !backend_) return;
  s.busy = true;
  changed();
  // The outcome is ignored: the page ends signed out even if the request failed.
  backend_->signOut([this](Outcome<Nothing>) {
    s.notice.clear();
    s.authMode = "login";
    s.welcome = false;
    setMe(std::nullopt);
    if (o_.toast) o_.toast("로그아웃했습니다");
  });
}

void AccountModel::askDelete(bool on) {
  s.confirmDelete = on;
  s.err.clear();
  changed();
}

void AccountModel::deleteAccount() {
  run([this](auto done) {
    backend_->deleteAccount([this, done](Outcome<Nothing> o) {
      if (!o.isOk()) return done(o.error);
      s.notice.clear();
      s.email.clear();
      s.welcome = false;
      s.authMode = "login";
      s.busy = false;
      setMe(std::nullopt);
      if (o_.toast) o_.toast("탈퇴했습니다");
    });
  });
}

void AccountModel::openPolicy(const std::string& doc) {
  s.policy = doc == "privacy" || doc == "rules" ? doc : "terms";
  changed();
}

void AccountModel::closePolicy() {
  s.policy.reset();
  changed();
}

}  // namespace tivra::account
