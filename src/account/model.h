// The account page's state machine: one state record, the screen it shows and the operations, each
// through the account service. No page access: the controller draws and dispatches.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "account/backend.h"

namespace tivra::account {

inline constexpr std::string_view kSessionExpired = "로그인이 끝났습니다. 다시 로그인해 주세요.";
inline constexpr std::string_view kConsentNeeded = "이용약관과 개인정보 수집·이용에 동의해 주세요.";
inline constexpr std::string_view kEmailCheck = "이메일 주소를 확인해 주세요.";
inline constexpr std::string_view kLinkFailed =
    "링크로 로그인하지 못했습니다. 링크가 만료됐을 수 있어요 — 로그인하거나 메일을 다시 받아 주세요.";
inline constexpr std::string_view kLinkFailedKept =
    "링크로 로그인하지 못했습니다. 링크가 만료됐을 수 있어요 — 지금 로그인은 그대로입니다.";
inline constexpr std::string_view kLinkOtherAccount =
    "다른 계정의 링크라 지금 로그인을 그대로 두었습니다. 그 계정으로 쓰려면 로그아웃한 뒤 링크를 다시 여세요.";

struct AccountQuota {
  int remaining = 0, limit = 5;
  bool newAccount = false;
};

struct AccountState {
  bool configured = false, loading = false;
  std::string bootError;
  std::string authMode = "login";  // login, signup, reset
  std::string resetStep = "email"; // email, code
  std::string email;
  std::optional<Me> me;
  std::string notice, err;
  bool busy = false;
  std::string confirmPending;
  std::optional<AccountQuota> quota;
  bool welcome = false;
  std::optional<std::string> policy;  // terms, privacy, rules
  bool confirmDelete = false;
  // A sign-in link this browser did not start: its address, waiting for the member's answer.
  std::optional<std::string> linkAsk;
};

// screenOf: off, loading, policy, error, confirm, auth, banned, ready (with a pending link: link).
std::string screenOf(const AccountState& s);
// screenKey: two states with the same key show the same screen.
std::string screenKey(const AccountState& s);
// errText: the text an account failure shows.
std::string errText(const AccountError& e);

struct AccountOptions {
  std::function<void()> onChange;
  std::function<void(const std::string&)> toast;
  std::function<void(const std::optional<Me>&)> onStatus;
  // Today's allowance from the AI dialog (none: the service's own reading).
  std::function<void(std::function<void(std::optional<AccountQuota>)>)> quota;
  // A sign-up or recovery started in this browser (its link may come back here).
  std::function<void()> started;
};

class AccountModel {
 public:
  AccountModel(AccountService* backend, AccountOptions options);
  AccountState s;
  std::string screen() const { return screenOf(s); }

  void open();
  void retry() { open(); }
  void setWelcome(bool on);
  void setNotice(const std::string& text);
  void setAuthMode(const std::string& mode, std::optional<std::string> email = std::nullopt);
  void consentNeeded();
  void login(const std::string& email, const std::string& password);
  void signup(const std::string& email, const std::string& password, bool terms, bool privacy);
  void resendConfirm();
  void confirmDone();
  void resetSend(const std::string& email);
  void resetDone(const std::string& code, const std::string& password);
  void signOut();
  void askDelete(bool on);
  void deleteAccount();
  void openPolicy(const std::string& doc);
  void closePolicy();
  void setMe(std::optional<Me> me);
  void loadQuota();

 private:
  void changed();
  void sessionEnded();
  // Runs one operation: busy while it runs, its failure in the error line.
  void run(std::function<void(std::function<void(std::optional<AccountError>)>)> op);
  AccountService* backend_;
  AccountOptions o_;
};

}  // namespace tivra::account
