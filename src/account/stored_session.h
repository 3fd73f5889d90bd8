// The member's session: built from an auth reply, kept in device storage under one key, and the
// choice of the storage it is kept in.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "lib/env/env.h"

namespace tivra::account {

inline constexpr std::string_view kSessionKey = "omsel.account.session.v1";
inline constexpr double kDefaultLifetimeMs = 3'600'000;

struct User {
  std::string id;
  std::string email;  // may be empty
  bool operator==(const User&) const = default;
};

struct Session {
  std::string accessToken, refreshToken;
  double expiresAt = 0;  // epoch milliseconds
  User user;
  bool operator==(const Session&) const = default;
};

// What an auth reply (or a sign-in return) says about a session.
struct AuthTokens {
  std::optional<std::string> accessToken, refreshToken;
  std::optional<double> expiresIn;  // seconds
  std::optional<std::string> userId, userEmail;
};

// The fields of an auth reply's JSON: access_token, refresh_token, expires_in, user.id, user.email
// (each only when it has its type).
AuthTokens authTokensOf(const rapidjson::Value& reply);

// The session an auth reply gives at `now`, or none: both tokens non-empty texts; the expiry now plus
// expires_in seconds when that is a finite number above 0, else one hour; the user id from the reply,
// else the token's `sub`, else the previous session's; the e-mail likewise, else "".
std::optional<Session> sessionFromAuth(const AuthTokens& reply, double now, const Session* previous);

// The stored form: {"v":1,"access_token","refresh_token","expires_at_ms","user":{"id","email"}}.
std::string storedSessionJson(const Session& s);
// The stored value read back; anything not of that shape (unparsable JSON included) is no session.
std::optional<Session> readStoredSession(std::string_view text);

// The storage the session lives in: a page opened from a file keeps it in the tab's session storage
// and deletes a copy left in device storage; other pages use device storage. None: memory only.
Storage* pickSessionStorage(bool fileScheme, Storage* local, Storage* perTab);

}  // namespace tivra::account
