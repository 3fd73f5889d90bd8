// The backend client over scripted replies: requests and headers, session adoption and storage, the
// refresh timer and its one shared refresh, retries after refused tokens, and network failures.
#include "account/supa.h"

#include <gtest/gtest.h>

#include "account/session.h"
#include "scripted_net.h"

using namespace tivra;
using namespace tivra::account;
using tivra::testing::authReply;
using tivra::testing::ClientRig;
using tivra::testing::header;
using tivra::testing::token;

namespace {

// Catches the outcome of one asynchronous call. then() captures this, so a Got must stay alive and
// in place until the call is answered. Before that, ok() is false and code() is empty.
template <class T>
struct Got {
  std::optional<Outcome<T>> outcome;
  Then<T> then() {
    return [this](Outcome<T> o) { outcome = std::move(o); };
  }
  bool ok() const { return outcome && outcome->isOk(); }
  std::string code() const { return outcome && outcome->error ? outcome->error->code : ""; }
  // -1 means no error was received. Zero would not do, as it is the status of a request that got
  // no reply.
  int status() const { return outcome && outcome->error ? outcome->error->status : -1; }
};

const std::string kRefresh = "https://proj.example.co/auth/v1/token?grant_type=refresh_token";

}  // namespace

TEST(Supa, CreatingSendsNothingAndReadsTheStoredSession) {
  ClientRig rig;
  // signedIn() writes the session to storage before the client is made, so the constructor is what
  // reads it.
  Supa& supa = rig.signedIn(600'000);
  EXPECT_TRUE(rig.net.sent.empty());
  EXPECT_FALSE(supa.refreshTimerSet());  // no timer until a call needs the token
  // The rig passes the address with a trailing slash and the key with spaces around it; the client
  // removes both.
  EXPECT_EQ(supa.url(), "https://proj.example.co");
  EXPECT_EQ(supa.anonKey(), rig.key);
  ASSERT_TRUE(supa.hasSession());
  EXPECT_EQ(supa.userId(), "u1");
}

TEST(Supa, SignInAdoptsStoresAndArmsTheRefresh) {
  ClientRig rig;
  Supa& supa = rig.make();
  std::vector<std::string> told;
  // The listener gets a null pointer when there is no session, recorded here as "none".
  supa.onSession([&](const Session* s) { told.push_back(s ? s->user.id : "none"); });
  Got<Session> got;
  supa.signIn("a@b.kr", "pw12345678", got.then());
  // This reference points into the queue of waiting requests and ends with reply(), so all checks
  // on it come first.
  const HttpRequest& r = rig.net.next();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, "https://proj.example.co/auth/v1/token?grant_type=password");
  EXPECT_EQ(header(r, "apikey"), rig.key);
  // With no user token yet, the public key serves as the bearer too.
  EXPECT_EQ(header(r, "Authorization"), "Bearer " + rig.key);
  EXPECT_EQ(header(r, "Content-Type"), "application/json");
  EXPECT_EQ(header(r, "Accept"), "application/json");
  EXPECT_EQ(*r.body, R"({"email":"a@b.kr","password":"pw12345678"})");
  rig.net.reply(200, authReply("at", "rt", 600));
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.outcome->value->expiresAt, rig.clock.now + 600'000);
  EXPECT_EQ(readStoredSession(*rig.storage.get(kSessionKey)), *got.outcome->value);
  // The timer is set a minute before expiry: 600'000 - 60'000 = 540'000.
  EXPECT_EQ(rig.net.timer(kRefreshTimer), 540'000);
  // One sign-in tells listeners exactly once.
  EXPECT_EQ(told, std::vector<std::string>{"u1"});
}

TEST(Supa, PublicCallsWithoutASession) {
  ClientRig rig;
  Supa& supa = rig.make();
  Got<Session> signIn;
  supa.signIn("a@b.kr", "pw", signIn.then());
  // A successful status without tokens is still a failure, and the error keeps the 200 so that it
  // can be told from a refused request.
  rig.net.reply(200, R"({"user":{"id":"u"}})");
  EXPECT_EQ(signIn.code(), "unknown");
  EXPECT_EQ(signIn.status(), 200);
  EXPECT_EQ(signIn.outcome->error->detail, "세션 응답");
  Got<Session> verify;
  supa.verifyRecovery("a@b.kr", "123456", verify.then());
  EXPECT_EQ(*rig.net.next().body, R"({"type":"recovery","email":"a@b.kr","token":"123456"})");
  // The same lack of tokens after a recovery code is reported as a wrong code, not as an unknown
  // error.
  rig.net.reply(200, "{}");
  EXPECT_EQ(verify.code(), "code_invalid");
  EXPECT_EQ(verify.status(), 200);
  Got<Session> wrong;
  supa.signIn("a@b.kr", "bad", wrong.then());
  rig.net.reply(400, R"({"error_code":"invalid_credentials","msg":"Invalid login credentials"})");
  EXPECT_EQ(wrong.code(), "auth_invalid");
  Got<Session> pkce;
  supa.exchangeCode("code", "verifier", pkce.then());
  EXPECT_EQ(rig.net.next().url, "https://proj.example.co/auth/v1/token?grant_type=pkce");
  EXPECT_EQ(*rig.net.next().body, R"({"auth_code":"code","code_verifier":"verifier"})");
  rig.net.reply(200, authReply("a2", "r2", 60));
  EXPECT_TRUE(pkce.ok());
  EXPECT_TRUE(supa.hasSession());
}

TEST(Supa, SignUpAndResendAddRedirectOnlyForHttps) {
  ClientRig rig;
  Supa& supa = rig.make();
  Got<SignUpResult> pending;
  supa.signUp("a@b.kr", "pw12345678", "https://tivra.kr/app/", pending.then());
  // The return address travels as a query parameter, so its colon and slashes must be
  // percent-encoded.
  EXPECT_EQ(rig.net.next().url, "https://proj.example.co/auth/v1/signup?redirect_to=https%3A%2F%2Ftivra.kr%2Fapp%2F");
  // A reply with a user and no tokens means the address awaits confirmation. The empty identities
  // list must reach the caller as a count of 0, and nothing may be adopted.
  rig.net.reply(200, R"({"id":"new","email":"a@b.kr","identities":[]})");
  ASSERT_TRUE(pending.ok());
  EXPECT_FALSE(pending.outcome->value->session);
  ASSERT_TRUE(pending.outcome->value->user);
  EXPECT_EQ(pending.outcome->value->user->id, "new");
  EXPECT_EQ(pending.outcome->value->user->identities, 0u);
  EXPECT_FALSE(supa.hasSession());

  Got<SignUpResult> immediate;
  // An address that is not https is left out of the request; the sign-up itself still goes ahead.
  supa.signUp("c@d.kr", "pw12345678", "http://localhost/", immediate.then());
  EXPECT_EQ(rig.net.next().url, "https://proj.example.co/auth/v1/signup");
  // Tokens in the sign-up reply are adopted at once, as after a sign-in.
  rig.net.reply(200, authReply("at", "rt", 3600, "u9", "c@d.kr"));
  ASSERT_TRUE(immediate.ok());
  EXPECT_TRUE(immediate.outcome->value->session);
  EXPECT_EQ(supa.userId(), "u9");

  Got<Nothing> resend;
  supa.resendSignup("c@d.kr", "https://tivra.kr/app/", resend.then());
  EXPECT_EQ(rig.net.next().url, "https://proj.example.co/auth/v1/resend?redirect_to=https%3A%2F%2Ftivra.kr%2Fapp%2F");
  EXPECT_EQ(*rig.net.next().body, R"({"type":"signup","email":"c@d.kr"})");
  rig.net.reply(200, "{}");
  EXPECT_TRUE(resend.ok());
  Got<Nothing> recover;
  supa.recover("c@d.kr", recover.then());
  EXPECT_EQ(rig.net.next().url, "https://proj.example.co/auth/v1/recover");
  rig.net.reply(429, R"({"error_code":"over_email_send_rate_limit"})");
  EXPECT_EQ(recover.code(), "rate_limited");
}

TEST(Supa, RefreshDelays) {
  // The results fit the larger of "a minute before expiry" and "half the time left", with a floor
  // of 5'000. For 90'000 the half, 45'000, beats 30'000; for 4'000 both fall below the floor.
  struct { double left, delay; } cases[] = {{600'000, 540'000}, {90'000, 45'000}, {4'000, 5'000}};
  for (auto c : cases) {
    ClientRig rig;
    Supa& supa = rig.make();
    Got<Session> got;
    supa.signIn("a@b.kr", "pw", got.then());
    rig.net.reply(200, authReply("at", "rt", c.left / 1000));
    EXPECT_EQ(rig.net.timer(kRefreshTimer), c.delay) << c.left;
  }
  // A stored session arms its timer when a call first needs its token.
  ClientRig rig;
  Supa& supa = rig.signedIn(90'000);
  Got<Json> got;
  // 90'000 ms is outside the margin that forces a refresh first, so the call leaves at once with
  // the stored token and only arms the timer.
  supa.rpc("me", "{}", got.then());
  EXPECT_EQ(rig.net.timer(kRefreshTimer), 45'000);
  EXPECT_EQ(header(rig.net.next(), "Authorization"), "Bearer at1");
}

TEST(Supa, TimerRefreshAndItsFailures) {
  struct Case {
    int status;
    bool keeps;
  } cases[] = {{400, false}, {401, false}, {503, true}, {429, true}, {500, true}};
  for (auto c : cases) {
    ClientRig rig;
    Supa& supa = rig.signedIn(600'000);
    // This call is needed to arm the timer; a client that has only read its stored session has
    // none to fire.
    supa.rpc("me", "{}", [](Outcome<Json>) {});
    rig.net.reply(200, "[]");
    // Firing a timer does not move the manual clock, so the time is advanced by hand; the token
    // now has 60'000 ms left.
    rig.clock.now += 540'000;
    rig.net.fire(kRefreshTimer);
    ASSERT_EQ(rig.net.next().url, kRefresh);
    EXPECT_EQ(*rig.net.next().body, R"({"refresh_token":"r1"})");
    // The refresh is authorised by the public key, so it does not depend on the access token it
    // replaces.
    EXPECT_EQ(header(rig.net.next(), "Authorization"), "Bearer " + rig.key);
    rig.net.reply(c.status, "{}");
    EXPECT_EQ(supa.hasSession(), c.keeps) << c.status;
    // Storage must follow memory, or a refused session would come back with the next client.
    EXPECT_EQ(rig.storage.get(kSessionKey).has_value(), c.keeps) << c.status;
    // The next try comes after a fixed 30'000 ms, whichever of the three statuses was received.
    if (c.keeps) EXPECT_EQ(rig.net.timer(kRefreshTimer), 30'000) << c.status;
    else EXPECT_FALSE(rig.net.timer(kRefreshTimer)) << c.status;
  }
  // A retry that succeeds arms the timer afresh from the new expiry.
  ClientRig rig;
  Supa& supa = rig.signedIn(600'000);
  supa.rpc("me", "{}", [](Outcome<Json>) {});
  rig.net.reply(200, "[]");
  rig.net.fire(kRefreshTimer);
  rig.net.reply(503, "{}");
  rig.net.fire(kRefreshTimer);
  rig.net.reply(200, authReply("at2", "r2", 3600));
  EXPECT_EQ(supa.session()->accessToken, "at2");
  // A new hour less the one-minute margin, with no trace of the 30'000 retry delay.
  EXPECT_EQ(rig.net.timer(kRefreshTimer), 3'540'000);
}

TEST(Supa, OneSharedRefreshForTwoCallers) {
  ClientRig rig;
  Supa& supa = rig.signedIn(30'000);  // within the margin: calls refresh first
  Got<Json> a, b;
  supa.rpc("me", "{}", a.then());
  supa.rpc("ai_quota_me", "{}", b.then());
  // Two calls, one request: the second caller joins the refresh already under way. A second
  // refresh would send the same refresh token again.
  ASSERT_EQ(rig.net.pending.size(), 1u);
  EXPECT_EQ(rig.net.next().url, kRefresh);
  rig.net.reply(200, authReply("fresh", "r2", 3600));
  // Both calls were held back and leave together, in the order they were made, with the new token.
  ASSERT_EQ(rig.net.pending.size(), 2u);
  for (const auto& p : rig.net.pending) EXPECT_EQ(header(p.req, "Authorization"), "Bearer fresh");
  EXPECT_EQ(rig.net.pending[0].req.url, "https://proj.example.co/rest/v1/rpc/me");
  EXPECT_EQ(rig.net.pending[1].req.url, "https://proj.example.co/rest/v1/rpc/ai_quota_me");
  rig.net.reply(200, R"({"id":"u1"})");
  rig.net.reply(200, "3");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ((*a.outcome->value)->operator[]("id").GetString(), std::string("u1"));
  EXPECT_EQ((*b.outcome->value)->GetInt(), 3);
  // One refresh and two calls make three requests.
  EXPECT_EQ(rig.net.sent.size(), 3u);
}

TEST(Supa, RefreshFailuresReachEveryWaiter) {
  ClientRig rig;
  Supa& supa = rig.signedIn(30'000);
  Got<Json> a, b;
  supa.rpc("me", "{}", a.then());
  supa.rpc("me", "{}", b.then());
  // The single refused refresh answers both waiters with its own status, and neither call is ever
  // sent.
  rig.net.reply(400, R"({"error_code":"refresh_token_not_found"})");
  EXPECT_EQ(a.code(), "auth_invalid");
  EXPECT_EQ(b.code(), "auth_invalid");
  EXPECT_EQ(a.status(), 400);
  EXPECT_FALSE(supa.hasSession());
}

TEST(Supa, WorksOfflineWithATokenNotYetExpired) {
  ClientRig rig;
  // Close enough to expiry to try a refresh first, yet the token is good for another 30 seconds,
  // so a failed refresh need not stop the call.
  Supa& supa = rig.signedIn(30'000);
  Got<Json> got;
  supa.rpc("me", "{}", got.then());
  rig.net.failRequest();  // the refresh cannot reach the backend
  ASSERT_EQ(rig.net.pending.size(), 1u);
  EXPECT_EQ(header(rig.net.next(), "Authorization"), "Bearer at1");
  rig.net.reply(200, "{}");
  EXPECT_TRUE(got.ok());
  // Once expired, the network failure is raised.
  ClientRig late;
  // Expired one millisecond ago, so there is no usable token to fall back on.
  Supa& s2 = late.signedIn(-1);
  Got<Json> got2;
  s2.rpc("me", "{}", got2.then());
  late.net.failRequest();
  EXPECT_EQ(got2.code(), "network");
  EXPECT_TRUE(late.net.pending.empty());
}

TEST(Supa, RetryAfterRefusedToken) {
  // The forms a refused token takes: any 401, and a 400 whose message, msg or plain text names the
  // token. The last body is not JSON, so the raw text has to be examined as well.
  for (auto [status, body] : std::vector<std::pair<int, std::string>>{
           {401, "{}"}, {400, R"({"message":"JWT expired"})"}, {400, R"({"msg":"InvalidJWT"})"},
           {400, R"(invalid "exp" claim timestamp check failed)"}}) {
    ClientRig rig;
    Supa& supa = rig.signedIn(600'000);
    Got<Json> got;
    supa.rpc("me", "{}", got.then());
    rig.net.reply(status, body);
    // By the clock the token has ten minutes left; the refusal alone causes this refresh.
    ASSERT_EQ(rig.net.next().url, kRefresh) << body;
    rig.net.reply(200, authReply("at2", "r2", 3600));
    EXPECT_EQ(header(rig.net.next(), "Authorization"), "Bearer at2");
    rig.net.reply(200, "[1]");
    EXPECT_TRUE(got.ok()) << body;
  }
  // Refused twice: signed out with auth_invalid.
  ClientRig rig;
  Supa& supa = rig.signedIn(600'000);
  Got<Json> got;
  supa.rpc("me", "{}", got.then());
  rig.net.reply(401, "{}");
  rig.net.reply(200, authReply("at2", "r2", 3600));
  // The retry is refused as well. There is no second refresh, which keeps a backend that refuses
  // every token from causing an endless loop.
  rig.net.reply(401, "{}");
  EXPECT_EQ(got.code(), "auth_invalid");
  EXPECT_EQ(got.status(), 401);
  EXPECT_FALSE(supa.hasSession());
  // A plain 400 is not a refused token: it is mapped without a refresh.
  ClientRig plain;
  Supa& s3 = plain.signedIn(600'000);
  Got<Json> got3;
  s3.rpc("me", "{}", got3.then());
  // The code is what follows the "LOUNGE:" prefix in the message.
  plain.net.reply(400, R"({"message":"LOUNGE:not_admin"})");
  EXPECT_EQ(got3.code(), "not_admin");
  EXPECT_EQ(plain.net.sent.size(), 1u);
}

TEST(Supa, InvokeRetriesOnceAfter401) {
  ClientRig rig;
  Supa& supa = rig.signedIn(600'000);
  Got<InvokeReply> got;
  supa.invoke("ask", R"({"mode":"free"})", got.then());
  EXPECT_EQ(rig.net.next().url, "https://proj.example.co/functions/v1/ask");
  rig.net.reply(401, R"({"error":"first"})");
  rig.net.reply(200, authReply("at2", "r2", 3600));
  // The body has to be kept for the retry, which sends it unchanged.
  EXPECT_EQ(*rig.net.next().body, R"({"mode":"free"})");
  rig.net.reply(429, R"({"scope":"device"})");
  ASSERT_TRUE(got.ok());  // HTTP failures are answered, not raised
  EXPECT_EQ(got.outcome->value->status, 429);

  // The refresh token refused: the caller receives the first 401 reply.
  ClientRig r2;
  Supa& s2 = r2.signedIn(600'000);
  Got<InvokeReply> got2;
  s2.invoke("ask", "{}", got2.then());
  r2.net.reply(401, R"({"error":"first"})");
  // This answers the refresh, not the function call. The session is gone, but the caller still
  // gets an ordinary reply, the 401 from the first attempt.
  r2.net.reply(400, "{}");
  ASSERT_TRUE(got2.ok());
  EXPECT_EQ(got2.outcome->value->status, 401);
  EXPECT_EQ(std::string((*got2.outcome->value->json)["error"].GetString()), "first");
  EXPECT_FALSE(s2.hasSession());
  // A refresh that fails for the network raises it.
  ClientRig r3;
  Supa& s3 = r3.signedIn(600'000);
  Got<InvokeReply> got3;
  s3.invoke("ask", "{}", got3.then());
  r3.net.reply(401, "{}");
  // Here the refresh token was not refused, so the caller gets the network error and not the
  // earlier 401.
  r3.net.failRequest();
  EXPECT_EQ(got3.code(), "network");
}

TEST(Supa, AdoptsANewerSessionFromAnotherWindow) {
  ClientRig rig;
  Supa& supa = rig.signedIn(30'000);
  // Another window refreshed and stored its session.
  Session other{"at-other", "r-other", rig.clock.now + 3'600'000, {"u1", "a@b.kr"}};
  std::string stored = storedSessionJson(other);
  // Replaces the stored text after the client has read its own session, so only a fresh look at
  // storage before refreshing can find it.
  rig.storage.set(kSessionKey, stored);
  int writes = 0;
  Got<Json> got;
  supa.onSession([&](const Session*) { ++writes; });
  supa.rpc("me", "{}", got.then());
  ASSERT_EQ(rig.net.pending.size(), 1u);  // no refresh request: straight to the call
  EXPECT_EQ(header(rig.net.next(), "Authorization"), "Bearer at-other");
  // The adopted session is left in storage exactly as the other window wrote it.
  EXPECT_EQ(*rig.storage.get(kSessionKey), stored);
  EXPECT_EQ(rig.net.timer(kRefreshTimer), 3'540'000);
  // A stored session of another user, or one about to expire, is not taken.
  for (Session s : {Session{"x", "r-x", rig.clock.now + 3'600'000, {"someone", ""}},
                    Session{"y", "r-y", rig.clock.now + 50'000, {"u1", ""}}}) {
    // Every rig's clock starts at the same instant, so expiries computed from the outer clock hold
    // here. The second candidate's 50'000 ms falls inside the one-minute margin.
    ClientRig r;
    Supa& c = r.signedIn(30'000);
    r.storage.set(kSessionKey, storedSessionJson(s));
    c.rpc("me", "{}", [](Outcome<Json>) {});
    EXPECT_EQ(r.net.next().url, kRefresh);
  }
}

TEST(Supa, RefreshFinishingAfterSignOutBringsNothingBack) {
  ClientRig rig;
  Supa& supa = rig.signedIn(30'000);
  Got<Session> got;
  supa.refreshSession(got.then());
  // Signs out while the refresh is still waiting for its reply.
  supa.clearSession();
  // The reply is valid, but the session it would renew is gone. Adopting it would sign the user in
  // again, so it is dropped and the caller is told auth_invalid.
  rig.net.reply(200, authReply("late", "r9", 3600));
  EXPECT_EQ(got.code(), "auth_invalid");
  EXPECT_EQ(got.status(), 401);
  EXPECT_FALSE(supa.hasSession());
  EXPECT_FALSE(rig.storage.get(kSessionKey));
  Got<Session> none;
  // With no session to renew, the call is answered at once and nothing is sent.
  supa.refreshSession(none.then());
  EXPECT_EQ(none.code(), "auth_invalid");
  EXPECT_TRUE(rig.net.pending.empty());
}

TEST(Supa, RefreshReplyWithoutSession) {
  ClientRig rig;
  Supa& supa = rig.signedIn(600'000);
  Got<Session> got;
  supa.refreshSession(got.then());
  // Readable JSON without tokens is an error for the caller but no refusal of the refresh token,
  // so the session stays.
  rig.net.reply(200, "null");
  EXPECT_EQ(got.code(), "unknown");
  EXPECT_EQ(got.outcome->error->detail, "세션 응답");
  EXPECT_TRUE(supa.hasSession());
}

TEST(Supa, NetworkFailures) {
  ClientRig rig;
  // Neither requests nor storage are supplied. The client must still be usable and answer with a
  // network error and status 0.
  Supa noNet({"https://x.co", rig.key, false, nullptr, nullptr, &rig.clock});
  Got<Session> a;
  noNet.signIn("a@b.kr", "pw", a.then());
  EXPECT_EQ(a.code(), "network");
  EXPECT_EQ(a.outcome->error->detail, "fetch 없음");
  EXPECT_EQ(a.status(), 0);

  Supa& supa = rig.make();
  Got<Session> failed;
  supa.signIn("a@b.kr", "pw", failed.then());
  rig.net.failRequest();
  EXPECT_EQ(failed.code(), "network");
  EXPECT_EQ(failed.status(), 0);
  Got<Session> unreadable;
  supa.signIn("a@b.kr", "pw", unreadable.then());
  // Headers arrived but the body did not. It counts as a network failure, and the received status
  // is kept.
  rig.net.replyUnreadable(200);
  EXPECT_EQ(unreadable.code(), "network");
  EXPECT_EQ(unreadable.status(), 200);
  Got<Session> unreadableError;
  supa.signIn("a@b.kr", "pw", unreadableError.then());
  rig.net.replyUnreadable(503);  // read as an empty body
  EXPECT_EQ(unreadableError.code(), "network");
  EXPECT_EQ(unreadableError.status(), 503);
  Got<Session> unreadable400;
  supa.signIn("a@b.kr", "pw", unreadable400.then());
  // An unmapped status with no body to explain it becomes "unknown", with the number itself as the
  // detail.
  rig.net.replyUnreadable(418);
  EXPECT_EQ(unreadable400.code(), "unknown");
  EXPECT_EQ(unreadable400.outcome->error->detail, "418");
}

TEST(Supa, MemberCallsNeedASession) {
  ClientRig rig;
  Supa& supa = rig.make();
  Got<Json> rpc;
  // The 401 is the client's own answer; nothing is sent without a session.
  supa.rpc("me", "{}", rpc.then());
  EXPECT_EQ(rpc.code(), "auth_invalid");
  EXPECT_EQ(rpc.status(), 401);
  Got<InvokeReply> inv;
  supa.invoke("ask", "{}", inv.then());
  EXPECT_EQ(inv.code(), "auth_invalid");
  EXPECT_TRUE(rig.net.sent.empty());
}

TEST(Supa, RpcStorageAndPassword) {
  ClientRig rig;
  Supa& supa = rig.signedIn(600'000);
  Got<Json> rpc;
  // The function name is escaped as a path segment, so the space becomes %20, and empty arguments
  // are sent as an empty object.
  supa.rpc("a b", "", rpc.then());
  EXPECT_EQ(rig.net.next().url, "https://proj.example.co/rest/v1/rpc/a%20b");
  EXPECT_EQ(*rig.net.next().body, "{}");
  rig.net.reply(204, "");
  ASSERT_TRUE(rpc.ok());
  EXPECT_EQ(*rpc.outcome->value, nullptr);  // an empty body is null

  Got<Nothing> none;
  // Empty paths are dropped. When none remain the call succeeds without a request, as there is
  // nothing to delete.
  supa.removeObjects("licenses", {"", ""}, none.then());
  EXPECT_TRUE(none.ok());
  EXPECT_TRUE(rig.net.pending.empty());
  Got<Nothing> removed;
  // The same filter on a mixed list leaves only the real path in the request.
  supa.removeObjects("licenses", {"u1/license.jpg", ""}, removed.then());
  EXPECT_EQ(rig.net.next().method, "DELETE");
  EXPECT_EQ(rig.net.next().url, "https://proj.example.co/storage/v1/object/licenses");
  EXPECT_EQ(*rig.net.next().body, R"({"prefixes":["u1/license.jpg"]})");
  rig.net.reply(200, "[]");
  EXPECT_TRUE(removed.ok());

  Got<Nothing> pw;
  supa.updatePassword("newpassword", pw.then());
  EXPECT_EQ(rig.net.next().method, "PUT");
  EXPECT_EQ(rig.net.next().url, "https://proj.example.co/auth/v1/user");
  EXPECT_EQ(header(rig.net.next(), "Authorization"), "Bearer at1");
  rig.net.reply(422, R"({"error_code":"same_password"})");
  EXPECT_EQ(pw.code(), "unknown");
  // The code is only "unknown"; this detail is what lets a caller recognise a password equal to
  // the old one.
  EXPECT_EQ(pw.outcome->error->detail, std::string(kSamePassword));
}

TEST(Supa, SignOutClearsEvenWhenTheRequestFails) {
  // The local session has to go whether or not the backend hears of it.
  for (bool fail : {false, true}) {
    ClientRig rig;
    Supa& supa = rig.signedIn(600'000);
    Got<Nothing> got;
    supa.signOut(got.then());
    const HttpRequest& r = rig.net.next();
    EXPECT_EQ(r.url, "https://proj.example.co/auth/v1/logout?scope=local");
    EXPECT_EQ(header(r, "Authorization"), "Bearer at1");
    // A request without a body also carries no Content-Type.
    EXPECT_FALSE(r.body);
    EXPECT_EQ(header(r, "Content-Type"), "");
    if (fail) rig.net.failRequest();
    else rig.net.reply(204, "");
    // The failure is still reported to the caller, although the session has been removed.
    EXPECT_EQ(got.ok(), !fail);
    EXPECT_FALSE(supa.hasSession());
    EXPECT_FALSE(rig.storage.get(kSessionKey));
  }
}

TEST(Supa, AdoptSessionChecksTheTokenLocally) {
  ClientRig rig;
  // The exp claim is in seconds while the clock runs in milliseconds, hence the division.
  double exp = (rig.clock.now + 3'600'000) / 1000;
  auto tokens = [&](const std::string& claims) {
    return AuthTokens{token(claims), std::string("rt"), 3600.0, std::nullopt, std::nullopt};
  };
  std::string iss = R"("iss":"https://proj.example.co/auth/v1")";
  std::string ok = "{" + iss + R"(,"aud":"authenticated","sub":"u7","email":"e@x.kr","exp":)" + std::to_string(exp) + "}";
  // The audience may be a string or a list containing "authenticated". The refused rows each break
  // one rule: another issuer, the wrong audience, an expiry long past, an empty subject and a
  // missing subject.
  struct { std::string claims, kind; } cases[] = {
      {ok, "ok"},
      {"{" + iss + R"(,"aud":["x","authenticated"],"sub":"u7","exp":)" + std::to_string(exp) + "}", "ok"},
      {R"({"iss":"https://other.example.co/auth/v1","aud":"authenticated","sub":"u7","exp":)" + std::to_string(exp) + "}", "invalid"},
      {"{" + iss + R"(,"aud":"anon","sub":"u7","exp":)" + std::to_string(exp) + "}", "invalid"},
      {"{" + iss + R"(,"aud":"authenticated","sub":"u7","exp":1})", "invalid"},
      {"{" + iss + R"(,"aud":"authenticated","sub":"","exp":)" + std::to_string(exp) + "}", "invalid"},
      {"{" + iss + R"(,"aud":"authenticated","exp":)" + std::to_string(exp) + "}", "invalid"},
  };
  // Each row gets its own client; a session adopted for an earlier row could otherwise change the
  // result of the next.
  for (auto& c : cases) {
    ClientRig r;
    Supa& supa = r.make();
    AdoptResult a = supa.adoptSession(tokens(c.claims));
    EXPECT_EQ(a.kind, c.kind) << c.claims;
    EXPECT_EQ(supa.hasSession(), c.kind == "ok");
  }
  Supa& supa = rig.make();
  EXPECT_EQ(supa.adoptSession(AuthTokens{token(ok), std::string("rt"), 60.0, std::string("someone-else"), std::nullopt}).kind,
            "invalid");  // the reply's user must be the token's subject
  AdoptResult first = supa.adoptSession(tokens(ok));
  ASSERT_EQ(first.kind, "ok");
  EXPECT_EQ(first.session->user, (User{"u7", "e@x.kr"}));
  EXPECT_EQ(rig.net.timer(kRefreshTimer), 3'540'000);
  std::string other = "{" + iss + R"(,"aud":"authenticated","sub":"u8","exp":)" + std::to_string(exp) + "}";
  // A valid token for a different user does not replace the session in use; u7 stays signed in.
  EXPECT_EQ(supa.adoptSession(tokens(other)).kind, "other_user");
  EXPECT_EQ(supa.userId(), "u7");
}

TEST(Supa, FilePageKeepsTheSessionInTheTab) {
  ClientRig rig;
  MemoryStorage tab;
  rig.storage.set(kSessionKey, "old");
  Storage* chosen = pickSessionStorage(true, &rig.storage, &tab);
  // Built by hand because make() can only hand over the rig's own storage or none.
  Supa supa({rig.url, rig.key, false, &rig.net, chosen, &rig.clock});
  supa.signIn("a@b.kr", "pw", [](Outcome<Session>) {});
  rig.net.reply(200, authReply("at", "rt", 60));
  EXPECT_TRUE(tab.get(kSessionKey));
  // Choosing the tab storage deleted the old entry, and the sign-in must not write a new one
  // there.
  EXPECT_FALSE(rig.storage.get(kSessionKey));
}

TEST(Supa, MemoryOnlyWithoutStorage) {
  ClientRig rig;
  Supa& supa = rig.make(false);
  supa.signIn("a@b.kr", "pw", [](Outcome<Session>) {});
  rig.net.reply(200, authReply("at", "rt", 60));
  EXPECT_TRUE(supa.hasSession());
  // The rig still has a storage, but the client was not given it, so it has to stay empty.
  EXPECT_TRUE(rig.storage.values.empty());
}

TEST(SharedClient, FirstCallDecides) {
  ClientRig rig;
  std::vector<std::string> warned;
  ServerGate gate([&](const std::string& w) { warned.push_back(w); });
  // Address and key are blank because each SharedClient is given its own pair; only the facilities
  // are shared.
  SupaOptions facilities{"", "", false, &rig.net, &rig.storage, &rig.clock};
  // A blank configuration gives no client, which callers must expect as a null pointer.
  SharedClient preview({"", ""}, gate, facilities);
  EXPECT_EQ(preview.get(), nullptr);
  SharedClient service({"https://x.co", token(R"({"role":"service_role"})")}, gate, facilities);
  EXPECT_EQ(service.get(), nullptr);
  // The second call repeats the first decision and does not warn again, so one warning remains in
  // total.
  EXPECT_EQ(service.get(), nullptr);
  EXPECT_EQ(warned.size(), 1u);
  SharedClient ok({"https://x.co/", rig.key}, gate, facilities);
  Supa* a = ok.get();
  ASSERT_NE(a, nullptr);
  // Later calls return the same client, so all callers share one session and one refresh.
  EXPECT_EQ(a, ok.get());
  EXPECT_EQ(a->url(), "https://x.co");
  EXPECT_TRUE(rig.net.sent.empty());
}
