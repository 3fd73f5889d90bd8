// The backend client: sign-up, sign-in, sign-out and recovery over the auth interface, the member's
// session kept on the device and refreshed before it expires (one refresh at a time, shared by every
// caller), remote procedures, the AI function and storage deletion. Every request goes through Net.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/net.h"
#include "account/outcome.h"
#include "account/stored_session.h"
#include "lib/env/env.h"

namespace tivra::account {

inline constexpr double kRefreshMarginMs = 60'000;
inline constexpr double kRefreshRetryMs = 30'000;
inline constexpr double kRefreshMinDelayMs = 5'000;
inline constexpr const char* kRefreshTimer = "account.refresh";

struct SupaOptions {
  std::string url, anonKey;
  bool realtime = false;      // never opened: the client has no socket
  Net* net = nullptr;         // none: every request fails with `network` ("fetch 없음")
  Storage* storage = nullptr; // where the session is kept (see pickSessionStorage); none: memory only
  Clock* clock = nullptr;     // required
};

struct SignUpUser {
  std::string id, email;
  std::optional<size_t> identities;  // the length of the reply's `identities` list, when it has one
};

struct SignUpResult {
  std::optional<Session> session;  // adopted
  std::optional<SignUpUser> user;
};

struct AdoptResult {
  std::string kind;  // "ok", "invalid" or "other_user"
  std::optional<Session> session;
};

struct InvokeReply {
  int status = 0;
  Json json;  // null when the body was empty or not JSON
};

class Supa {
 public:
  explicit Supa(SupaOptions opts);
  Supa(const Supa&) = delete;
  Supa& operator=(const Supa&) = delete;

  const std::string& url() const { return url_; }
  const std::string& anonKey() const { return key_; }
  const Session* session() const { return session_ ? &*session_ : nullptr; }
  bool hasSession() const { return session_.has_value(); }
  std::optional<std::string> userId() const;
  // Forgets the session: its stored copy is deleted and the refresh timer cancelled.
  void clearSession();
  // Told whenever a session is adopted (or null when it is cleared).
  void onSession(std::function<void(const Session*)> listener) { listeners_.push_back(std::move(listener)); }
  bool refreshTimerSet() const { return timerSet_; }

  void signUp(const std::string& email, const std::string& password, const std::string& redirectTo,
              Then<SignUpResult> then);
  void signIn(const std::string& email, const std::string& password, Then<Session> then);
  void signOut(Then<Nothing> then);
  void resendSignup(const std::string& email, const std::string& redirectTo, Then<Nothing> then);
  void recover(const std::string& email, Then<Nothing> then);
  void verifyRecovery(const std::string& email, const std::string& token, Then<Session> then);
  void updatePassword(const std::string& password, Then<Nothing> then);
  void exchangeCode(const std::string& authCode, const std::string& codeVerifier, Then<Session> then);
  // A sign-in return's tokens, checked locally (issuer, audience, expiry, subject) and adopted.
  AdoptResult adoptSession(const AuthTokens& tokens);
  // argsJson: the arguments record as JSON text.
  void rpc(const std::string& fn, const std::string& argsJson, Then<Json> then);
  void removeObjects(const std::string& bucket, const std::vector<std::string>& paths, Then<Nothing> then);
  // HTTP failures are answered, not raised.
  void invoke(const std::string& fn, const std::string& bodyJson, Then<InvokeReply> then);
  // One at a time: a caller while a refresh runs gets the same outcome.
  void refreshSession(Then<Session> then);

 private:
  struct PendingRefresh {
    std::vector<Then<Session>> waiters;
    unsigned long generation = 0;  // the session it refreshes
  };
  enum class Key { Public, Member };

  double now() const;
  std::vector<std::pair<std::string, std::string>> headers(const std::string& bearer, bool jsonBody) const;
  void send(const std::string& method, const std::string& path, const std::string& bearer,
            std::optional<std::string> body, Then<HttpReply> then);
  void publicCall(const std::string& path, std::string body, Then<Json> then);
  void memberCall(const std::string& method, const std::string& path, std::optional<std::string> body,
                  Then<std::string> then);
  void accessToken(Then<std::string> then);
  void adopt(const Session& s, bool write);
  void armTimer(double delayMs);
  void armFromExpiry();
  void onTimer();
  void finishRefresh(Outcome<Session> outcome);
  void sessionCall(const std::string& path, std::string body, std::string missingCode, Then<Session> then);
  std::optional<Session> readStored() const;
  void tell();

  std::string url_, key_;
  Net* net_;
  Storage* storage_;
  Clock* clock_;
  std::optional<Session> session_;
  unsigned long generation_ = 0;  // grows with every adoption and clearing
  bool timerSet_ = false;
  std::optional<PendingRefresh> refreshing_;
  std::vector<std::function<void(const Session*)>> listeners_;
};

}  // namespace tivra::account
