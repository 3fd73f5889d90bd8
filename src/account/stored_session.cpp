// Sessions from auth replies and their stored form.
#include "account/stored_session.h"

#include <cmath>

#include "lib/data/json.h"
#include "lib/server/token.h"

namespace tivra::account {
namespace {

// Turns auth replies into sessions, and sessions into stored text and back. authTokensOf picks out
// the raw fields, sessionFromAuth decides whether they make a session, and the last functions
// write, read and place its stored form. Empty texts count as missing while a session is built, so
// the fallbacks apply to them too.
std::optional<std::string> nonEmpty(std::optional<std::string> s) {
  if (s && s->empty()) return std::nullopt;
  return s;
}

}  // namespace

AuthTokens authTokensOf(const rapidjson::Value& reply) {
  AuthTokens t;
  t.accessToken = json::str(reply, "access_token");
  t.refreshToken = json::str(reply, "refresh_token");
  t.expiresIn = json::num(reply, "expires_in");
  if (const auto* user = json::get(reply, "user")) {
    t.userId = json::str(json::get(user, "id"));
    t.userEmail = json::str(json::get(user, "email"));
  }
  return t;
}

std::optional<Session> sessionFromAuth(const AuthTokens& reply, double now, const Session* previous) {
  if (!nonEmpty(reply.accessToken) || !nonEmpty(reply.refreshToken)) return std::nullopt;
  Session s;
  s.accessToken = *reply.accessToken;
  s.refreshToken = *reply.refreshToken;
  bool lifetime = reply.expiresIn && std::isfinite(*reply.expiresIn) && *reply.expiresIn > 0;
  // expires_in is in seconds and the clock in milliseconds: 3600 at now = 1000 gives 3601000.
  s.expiresAt = now + (lifetime ? *reply.expiresIn * 1000 : kDefaultLifetimeMs);
  rapidjson::Document claims;
  bool hasClaims = tokenClaims(s.accessToken, claims);
  auto claim = [&](const char* k) { return hasClaims ? nonEmpty(json::str(claims, k)) : std::nullopt; };
  // A user id of "" falls through to `sub` just as a missing one does. Without an id from any
  // source there is no session, while a missing e-mail below does not prevent one.
  if (auto id = nonEmpty(reply.userId)) s.user.id = *id;
  else if (auto sub = claim("sub")) s.user.id = *sub;
  else if (previous && !previous->user.id.empty()) s.user.id = previous->user.id;
  else return std::nullopt;
  if (auto e = nonEmpty(reply.userEmail)) s.user.email = *e;
  else if (auto e2 = claim("email")) s.user.email = *e2;
  else if (previous) s.user.email = previous->user.email;
  return s;
}

std::string storedSessionJson(const Session& s) {
  return "{\"v\":1,\"access_token\":" + json::quote(s.accessToken) + ",\"refresh_token\":" +
         json::quote(s.refreshToken) + ",\"expires_at_ms\":" + json::number(s.expiresAt) + ",\"user\":{\"id\":" +
         json::quote(s.user.id) + ",\"email\":" + json::quote(s.user.email) + "}}";
}

std::optional<Session> readStoredSession(std::string_view text) {
  rapidjson::Document doc;
  if (!json::parse(text, doc) || !doc.IsObject()) return std::nullopt;
  auto access = json::str(doc, "access_token");
  auto refresh = json::str(doc, "refresh_token");
  auto expires = json::num(doc, "expires_at_ms");
  const auto* user = json::get(doc, "user");
  auto id = json::str(json::get(user, "id"));
  // The expiry must be present but may lie in the past; such a session is still returned, and
  // Supa::accessToken tries to refresh it before use.
  if (!access || !refresh || !expires || !id) return std::nullopt;
  return Session{*access, *refresh, *expires, User{*id, json::str(json::get(user, "email")).value_or("")}};
}

Storage* pickSessionStorage(bool fileScheme, Storage* local, Storage* perTab) {
  if (!fileScheme) return local;
  // The device copy goes even when there is no tab storage, which leaves the session in memory.
  if (local) local->remove(kSessionKey);
  return perTab;
}

}  // namespace tivra::account
