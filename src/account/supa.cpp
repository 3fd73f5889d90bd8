// The backend client's operations, its session life and its one shared refresh.
#include "account/supa.h"

#include <algorithm>
#include <cmath>

#include "account/reply_error.h"
#include "lib/data/json.h"
#include "lib/server/token.h"
#include "lib/server/url.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"

namespace tivra::account {
namespace {

// Runs the backend operations as callbacks over one HTTP path, `send`, with the public key or the
// member's token as bearer. Sign-in calls end in `adopt`, which replaces the session, arms the
// refresh timer and tells the listeners; `clearSession` is its counterpart. Member calls other
// than sign-out first pass through `accessToken`, which renews a token near its end, and are
// repeated once after a refused token. Callers share one pending refresh, and the generation
// counter tells its reply whether the session it was sent for is still the current one.
AccountError networkError(int status = 0, std::optional<std::string> detail = std::nullopt) {
  return supaError("network", status, std::move(detail));
}

// The member's token was not accepted: 401, or 400 naming a bad or expired token.
bool tokenRefused(const HttpReply& r) {
  static const JsRegex expired = JsRegex::literal(R"(InvalidJWT|jwt expired|"exp" claim)", "i");
  if (r.status == 401) return true;
  return r.status == 400 && expired.test(r.body.value_or(""));
}

std::string jsonObject(std::initializer_list<std::pair<const char*, std::string>> fields) {
  std::string out = "{";
  for (const auto& [k, v] : fields) {
    if (out.size() > 1) out += ',';
    out += json::quote(k) + ":" + json::quote(v);
  }
  return out + "}";
}

std::string redirectQuery(const std::string& redirectTo) {
  if (!redirectTo.starts_with("https://")) return "";
  return "?redirect_to=" + encodeUriComponent(redirectTo);
}

}  // namespace

Json parseJson(std::string_view body) {
  auto doc = std::make_shared<rapidjson::Document>();
  if (body.empty() || !json::parse(body, *doc)) return nullptr;
  return doc;
}

// Trailing slashes are cut because the request paths begin with one and adoptSession compares the
// token's issuer with this address plus /auth/v1.
Supa::Supa(SupaOptions opts)
    : url_(jsTrim(opts.url)), key_(jsTrim(opts.anonKey)), net_(opts.net), storage_(opts.storage), clock_(opts.clock) {
  while (!url_.empty() && url_.back() == '/') url_.pop_back();
  // Neither arms the timer nor tells listeners; the first accessToken call arms it.
  session_ = readStored();
}

double Supa::now() const { return clock_ ? clock_->nowMs() : 0; }

std::optional<std::string> Supa::userId() const {
  if (!session_) return std::nullopt;
  return session_->user.id;
}

std::optional<Session> Supa::readStored() const {
  if (!storage_) return std::nullopt;
  auto text = storage_->get(kSessionKey);
  if (!text) return std::nullopt;
  return readStoredSession(*text);
}

// Listeners run inside adopt and clearSession, so both call this last, when session, storage and
// timer are settled.
void Supa::tell() {
  const Session* s = session();
  for (auto& l : listeners_) l(s);
}

void Supa::clearSession() {
  session_.reset();
  // Lets a refresh still in flight see that its session is gone, so its reply cannot bring that
  // session back.
  ++generation_;
  if (storage_) storage_->remove(kSessionKey);
  if (timerSet_ && net_) net_->clearTimer(kRefreshTimer);
  timerSet_ = false;
  tell();
}

void Supa::adopt(const Session& s, bool write) {
  session_ = s;
  ++generation_;
  // `write` is false when the session was just read from storage and already lies there.
  if (write && storage_) storage_->set(kSessionKey, storedSessionJson(s));
  armFromExpiry();
  tell();
}

void Supa::armTimer(double delayMs) {
  if (!net_) return;
  timerSet_ = true;
  net_->setTimer(kRefreshTimer, delayMs, [this] { onTimer(); });
}

void Supa::armFromExpiry() {
  if (!session_) return;
  double left = session_->expiresAt - now();
  // One minute before expiry for long lifetimes, half the remainder when under two minutes are
  // left, and at least five seconds: 3600000 left gives 3540000, 90000 gives 45000, and 4000 or an
  // expired token gives 5000.
  armTimer(std::max({left - kRefreshMarginMs, left / 2, kRefreshMinDelayMs}));
}

void Supa::onTimer() {
  // Reset first, so that the callback can tell whether a new timer was armed in the meantime.
  timerSet_ = false;
  refreshSession([this](Outcome<Session> o) {
    // Retries while the session survived the failure; a refused refresh token clears the session,
    // which ends the cycle.
    if (!o.isOk() && session_ && !timerSet_) armTimer(kRefreshRetryMs);
  });
}

std::vector<std::pair<std::string, std::string>> Supa::headers(const std::string& bearer, bool jsonBody) const {
  std::vector<std::pair<std::string, std::string>> h{{"apikey", key_}, {"Authorization", "Bearer " + bearer}};
  if (jsonBody) {
    h.emplace_back("Content-Type", "application/json");
    h.emplace_back("Accept", "application/json");
  }
  return h;
}

// An HTTP error status is an ok outcome here, so callers check the status themselves. Failure
// means there was no Net, no completed reply, or a success without a body.
void Supa::send(const std::string& method, const std::string& path, const std::string& bearer,
                std::optional<std::string> body, Then<HttpReply> then) {
  if (!net_) {
    then(Outcome<HttpReply>::fail(networkError(0, "fetch 없음")));
    return;
  }
  HttpRequest req{method, url_ + path, headers(bearer, body.has_value()), std::move(body)};
  net_->fetch(std::move(req), [then = std::move(then)](HttpReply r) {
    if (!r.completed) return then(Outcome<HttpReply>::fail(networkError()));
    if (!r.body) {
      if (r.status >= 200 && r.status < 300) return then(Outcome<HttpReply>::fail(networkError(r.status)));
      // Gives an error reply without a body an empty text, because callers dereference the body
      // unchecked.
      r.body = "";
    }
    then(Outcome<HttpReply>::ok(std::move(r)));
  });
}

void Supa::publicCall(const std::string& path, std::string body, Then<Json> then) {
  send("POST", path, key_, std::move(body), [then = std::move(then)](Outcome<HttpReply> o) {
    if (!o.isOk()) return then(Outcome<Json>::fail(*o.error));
    if (o.value->status >= 400) return then(Outcome<Json>::fail(errorFromResponse(o.value->status, *o.value->body)));
    then(Outcome<Json>::ok(parseJson(*o.value->body)));
  });
}

void Supa::accessToken(Then<std::string> then) {
  if (!session_) return then(Outcome<std::string>::fail(supaError("auth_invalid", 401)));
  // Covers a session the constructor read from storage, which has no timer yet. A running refresh
  // arms one itself when it adopts.
  if (!timerSet_ && !refreshing_) armFromExpiry();
  // With 61000 ms left the token is handed out as it is; at 60000 or less a refresh comes first.
  if (session_->expiresAt - now() > kRefreshMarginMs) return then(Outcome<std::string>::ok(session_->accessToken));
  refreshSession([this, then = std::move(then)](Outcome<Session> o) {
    if (o.isOk()) return then(Outcome<std::string>::ok(o.value->accessToken));
    // When the refresh could not reach the backend, the old token serves until its expiry: with 40
    // seconds left the call proceeds, with none left it fails. Statuses 502 to 504 normally carry
    // the same code.
    if (o.error->code == "network" && session_ && session_->expiresAt > now())
      return then(Outcome<std::string>::ok(session_->accessToken));
    then(Outcome<std::string>::fail(*o.error));
  });
}

// Sends the request with the member's token and, if that token is refused, refreshes and sends it
// once more. Method, path and body are captured by value because the callbacks may run after this
// call has returned.
void Supa::memberCall(const std::string& method, const std::string& path, std::optional<std::string> body,
                      Then<std::string> then) {
  auto finish = [](const HttpReply& r, const Then<std::string>& done) {
    if (r.status >= 400) return done(Outcome<std::string>::fail(errorFromResponse(r.status, *r.body)));
    done(Outcome<std::string>::ok(*r.body));
  };
  accessToken([=, this](Outcome<std::string> tok) {
    if (!tok.isOk()) return then(Outcome<std::string>::fail(*tok.error));
    send(method, path, *tok.value, body, [=, this](Outcome<HttpReply> first) {
      if (!first.isOk()) return then(Outcome<std::string>::fail(*first.error));
      if (!tokenRefused(*first.value)) return finish(*first.value, then);
      refreshSession([=, this](Outcome<Session> fresh) {
        if (!fresh.isOk()) return then(Outcome<std::string>::fail(*fresh.error));
        send(method, path, fresh.value->accessToken, body, [=, this](Outcome<HttpReply> second) {
          if (!second.isOk()) return then(Outcome<std::string>::fail(*second.error));
          // If the renewed token is refused as well, another refresh would not help, so the
          // session is forgotten and the member has to sign in again.
          if (tokenRefused(*second.value)) {
            clearSession();
            return then(Outcome<std::string>::fail(supaError("auth_invalid", second.value->status)));
          }
          finish(*second.value, then);
        });
      });
    });
  });
}

void Supa::refreshSession(Then<Session> then) {
  if (refreshing_) {
    refreshing_->waiters.push_back(std::move(then));
    return;
  }
  if (!session_) return then(Outcome<Session>::fail(supaError("auth_invalid", 401)));
  // Another window may have refreshed first: two uses of one refresh token can end the session.
  if (auto stored = readStored()) {
    // The stored session is taken over without a request when it has the same user, a different
    // refresh token and more than a minute left.
    if (stored->user.id == session_->user.id && stored->refreshToken != session_->refreshToken &&
        stored->expiresAt - now() > kRefreshMarginMs) {
      adopt(*stored, false);
      return then(Outcome<Session>::ok(*stored));
    }
  }
  refreshing_ = PendingRefresh{{std::move(then)}, generation_};
  // Copied because session_ may change before the reply comes. A reply that names no user can take
  // the id and e-mail from this copy.
  Session before = *session_;
  send("POST", "/auth/v1/token?grant_type=refresh_token", key_, jsonObject({{"refresh_token", before.refreshToken}}),
       [this, before](Outcome<HttpReply> o) {
         // Computed before anything below adopts or clears, since both raise generation_. When
         // false, the session changed while the request ran, and the reply must not touch the
         // current one.
         bool same = refreshing_ && refreshing_->generation == generation_ && session_.has_value();
         if (!o.isOk()) return finishRefresh(Outcome<Session>::fail(*o.error));
         const HttpReply& r = *o.value;
         // These statuses are taken as a refusal of the refresh token itself, so the session ends.
         // 429 and 5xx leave it in place for the timer's retry.
         if (r.status >= 400 && r.status < 500 && r.status != 429) {
           if (same) clearSession();
           return finishRefresh(Outcome<Session>::fail(supaError("auth_invalid", r.status)));
         }
         if (r.status >= 400) return finishRefresh(Outcome<Session>::fail(errorFromResponse(r.status, *r.body)));
         Json doc = parseJson(*r.body);
         std::optional<Session> next;
         if (doc && doc->IsObject()) next = sessionFromAuth(authTokensOf(*doc), now(), &before);
         if (!next) return finishRefresh(Outcome<Session>::fail(supaError("unknown", r.status, "세션 응답")));
         if (!same) return finishRefresh(Outcome<Session>::fail(supaError("auth_invalid", 401)));
         adopt(*next, true);
         finishRefresh(Outcome<Session>::ok(*next));
       });
}

void Supa::finishRefresh(Outcome<Session> outcome) {
  std::vector<Then<Session>> waiters;
  if (refreshing_) waiters = std::move(refreshing_->waiters);
  // Reset before the waiters run, because a waiter may ask for another refresh, which would
  // otherwise queue on the finished one and not be answered.
  refreshing_.reset();
  for (auto& w : waiters) w(outcome);
}

// `missingCode` is the error for a reply that succeeded but holds no usable session: code_invalid
// for a recovery code, `unknown` with a detail for the other callers.
void Supa::sessionCall(const std::string& path, std::string body, std::string missingCode, Then<Session> then) {
  publicCall(path, std::move(body), [this, missingCode, then = std::move(then)](Outcome<Json> o) {
    if (!o.isOk()) return then(Outcome<Session>::fail(*o.error));
    std::optional<Session> s;
    if (*o.value && (*o.value)->IsObject()) s = sessionFromAuth(authTokensOf(**o.value), now(), session());
    if (!s) {
      std::optional<std::string> detail;
      if (missingCode == "unknown") detail = "세션 응답";
      return then(Outcome<Session>::fail(supaError(missingCode, 200, detail)));
    }
    adopt(*s, true);
    then(Outcome<Session>::ok(*s));
  });
}

void Supa::signUp(const std::string& email, const std::string& password, const std::string& redirectTo,
                  Then<SignUpResult> then) {
  publicCall("/auth/v1/signup" + redirectQuery(redirectTo), jsonObject({{"email", email}, {"password", password}}),
             [this, email, then = std::move(then)](Outcome<Json> o) {
               if (!o.isOk()) return then(Outcome<SignUpResult>::fail(*o.error));
               SignUpResult result;
               const Json& doc = *o.value;
               if (!doc || !doc->IsObject()) return then(Outcome<SignUpResult>::ok(result));
               if (auto s = sessionFromAuth(authTokensOf(*doc), now(), session())) {
                 adopt(*s, true);
                 result.session = *s;
               }
               const rapidjson::Value* user = json::get(*doc, "user");
               // The user may be nested under `user` or be the reply itself, so the top level is
               // tried when the nested one has no id.
               if (!user || !json::str(json::get(user, "id"))) user = doc.get();
               if (auto id = json::str(json::get(user, "id"))) {
                 SignUpUser u{*id, json::str(json::get(user, "email")).value_or(email), std::nullopt};
                 // Stays unset when the reply has no list, which keeps that case apart from an
                 // empty list, counted as 0.
                 if (const auto* ids = json::get(user, "identities"); ids && ids->IsArray()) u.identities = ids->Size();
                 result.user = u;
               }
               then(Outcome<SignUpResult>::ok(result));
             });
}

void Supa::signIn(const std::string& email, const std::string& password, Then<Session> then) {
  sessionCall("/auth/v1/token?grant_type=password", jsonObject({{"email", email}, {"password", password}}), "unknown",
              std::move(then));
}

void Supa::verifyRecovery(const std::string& email, const std::string& token, Then<Session> then) {
  sessionCall("/auth/v1/verify", jsonObject({{"type", "recovery"}, {"email", email}, {"token", token}}),
              "code_invalid", std::move(then));
}

void Supa::exchangeCode(const std::string& authCode, const std::string& codeVerifier, Then<Session> then) {
  sessionCall("/auth/v1/token?grant_type=pkce",
              jsonObject({{"auth_code", authCode}, {"code_verifier", codeVerifier}}), "unknown", std::move(then));
}

void Supa::signOut(Then<Nothing> then) {
  if (!session_) {
    // Still deletes a stored copy and tells the listeners, though there is nothing to log out of.
    clearSession();
    return then(Outcome<Nothing>::ok({}));
  }
  send("POST", "/auth/v1/logout?scope=local", session_->accessToken, std::nullopt,
       [this, then = std::move(then)](Outcome<HttpReply> o) {
         // Runs before the outcome is looked at: the device forgets the session even if the
         // request failed, and the caller still gets the error.
         clearSession();
         if (!o.isOk()) return then(Outcome<Nothing>::fail(*o.error));
         if (o.value->status >= 400) return then(Outcome<Nothing>::fail(errorFromResponse(o.value->status, *o.value->body)));
         then(Outcome<Nothing>::ok({}));
       });
}

void Supa::resendSignup(const std::string& email, const std::string& redirectTo, Then<Nothing> then) {
  publicCall("/auth/v1/resend" + redirectQuery(redirectTo), jsonObject({{"type", "signup"}, {"email", email}}),
             [then = std::move(then)](Outcome<Json> o) {
               then(o.isOk() ? Outcome<Nothing>::ok({}) : Outcome<Nothing>::fail(*o.error));
             });
}

void Supa::recover(const std::string& email, Then<Nothing> then) {
  publicCall("/auth/v1/recover", jsonObject({{"email", email}}), [then = std::move(then)](Outcome<Json> o) {
    then(o.isOk() ? Outcome<Nothing>::ok({}) : Outcome<Nothing>::fail(*o.error));
  });
}

void Supa::updatePassword(const std::string& password, Then<Nothing> then) {
  memberCall("PUT", "/auth/v1/user", jsonObject({{"password", password}}), [then = std::move(then)](Outcome<std::string> o) {
    then(o.isOk() ? Outcome<Nothing>::ok({}) : Outcome<Nothing>::fail(*o.error));
  });
}

void Supa::rpc(const std::string& fn, const std::string& argsJson, Then<Json> then) {
  memberCall("POST", "/rest/v1/rpc/" + encodeUriComponent(fn), argsJson.empty() ? "{}" : argsJson,
             [then = std::move(then)](Outcome<std::string> o) {
               if (!o.isOk()) return then(Outcome<Json>::fail(*o.error));
               then(Outcome<Json>::ok(parseJson(*o.value)));
             });
}

void Supa::removeObjects(const std::string& bucket, const std::vector<std::string>& paths, Then<Nothing> then) {
  std::string list;
  // Empty paths are skipped: "a", "" and "b" give the list "a","b". With none left, no request is
  // sent.
  for (const auto& p : paths)
    if (!p.empty()) list += (list.empty() ? "" : ",") + json::quote(p);
  if (list.empty()) return then(Outcome<Nothing>::ok({}));
  memberCall("DELETE", "/storage/v1/object/" + encodeUriComponent(bucket), "{\"prefixes\":[" + list + "]}",
             [then = std::move(then)](Outcome<std::string> o) {
               then(o.isOk() ? Outcome<Nothing>::ok({}) : Outcome<Nothing>::fail(*o.error));
             });
}

// Works like memberCall, but a completed reply is an answer whatever its status, and a 401 alone
// leads to the refresh.
void Supa::invoke(const std::string& fn, const std::string& bodyJson, Then<InvokeReply> then) {
  std::string path = "/functions/v1/" + encodeUriComponent(fn);
  auto answer = [](const HttpReply& r) { return Outcome<InvokeReply>::ok(InvokeReply{r.status, parseJson(*r.body)}); };
  accessToken([=, this](Outcome<std::string> tok) {
    if (!tok.isOk()) return then(Outcome<InvokeReply>::fail(*tok.error));
    send("POST", path, *tok.value, bodyJson, [=, this](Outcome<HttpReply> first) {
      if (!first.isOk()) return then(Outcome<InvokeReply>::fail(*first.error));
      if (first.value->status != 401) return then(answer(*first.value));
      // Kept for a refresh that fails for a reason other than the network: the caller then gets
      // this 401 as the answer.
      HttpReply firstReply = *first.value;
      refreshSession([=, this](Outcome<Session> fresh) {
        if (!fresh.isOk()) {
          if (fresh.error->code == "network") return then(Outcome<InvokeReply>::fail(*fresh.error));
          return then(answer(firstReply));
        }
        send("POST", path, fresh.value->accessToken, bodyJson, [=](Outcome<HttpReply> second) {
          if (!second.isOk()) return then(Outcome<InvokeReply>::fail(*second.error));
          then(answer(*second.value));
        });
      });
    });
  });
}

AdoptResult Supa::adoptSession(const AuthTokens& tokens) {
  AdoptResult invalid{"invalid", std::nullopt};
  rapidjson::Document claims;
  if (!tokens.accessToken || !tokenClaims(*tokens.accessToken, claims)) return invalid;
  // A missing issuer compares unequal to the text and is refused too.
  if (json::str(claims, "iss") != url_ + "/auth/v1") return invalid;
  const auto* aud = json::get(claims, "aud");
  bool audOk = json::str(aud) == "authenticated";
  if (aud && aud->IsArray())
    for (const auto& a : aud->GetArray())
      if (a.IsString() && std::string_view(a.GetString(), a.GetStringLength()) == "authenticated") audOk = true;
  if (!audOk) return invalid;
  auto exp = json::num(claims, "exp");
  // exp is in seconds, the clock in milliseconds. The negated comparison also refuses NaN.
  if (!exp || !(*exp * 1000 > now())) return invalid;
  auto sub = json::str(claims, "sub");
  if (!sub || sub->empty()) return invalid;
  auto s = sessionFromAuth(tokens, now(), session());
  // sessionFromAuth prefers the reply's own user id, so it has to agree with the token's subject.
  if (!s || s->user.id != *sub) return invalid;
  // Another member is signed in already; that session stays as it is, and the caller learns of the
  // conflict from the kind.
  if (session_ && session_->user.id != s->user.id) return {"other_user", std::nullopt};
  adopt(*s, true);
  return {"ok", *s};
}

}  // namespace tivra::account
