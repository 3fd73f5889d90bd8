// The page's own client against the real local backend on loopback: sign up, confirm by the code in
// the log, sign in, refresh, `me`, a quoted answer, the allowance running out, sign out and deletion.
#include <gtest/gtest.h>

#include "account/supa.h"
#include "ai/ask.h"
#include "app/memory_env.h"
#include "backend_rig.h"
#include "lib/server/token.h"
#include "lib/server/url.h"

using namespace tivra;
using namespace tivra::account;
using tivra::testing::BackendProcess;
using tivra::testing::HttpNet;
using tivra::testing::parsed;

namespace {

// The backend is a separate process running on real time, so session expiry has to be compared
// with the real clock.
struct WallClock : Clock {
  double nowMs() override {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
  }
};

// Starts a client call, then pumps until its request and any that follow from it are done, so the
// outcome is there on return. T must be named by the caller, as it cannot be deduced from a
// lambda. Without an outcome the test fails, and the returned error lets callers still read
// error->code.
template <class T>
Outcome<T> run(HttpNet& net, std::function<void(Then<T>)> op) {
  std::optional<Outcome<T>> got;
  op([&](Outcome<T> o) { got = std::move(o); });
  net.pump();
  EXPECT_TRUE(got) << "no outcome";
  return got ? *got : Outcome<T>::fail(accountError("unknown", "no outcome"));
}

// One card whose lines the questions below share words with.
AskContext evidence() {
  // The first card matches questions about both drugs: its second line also names glucagon, which
  // the allowance steps below use. The cards carry different sources, so the sources of an answer
  // show which card was quoted.
  std::vector<EvidenceCard> cards{{"card:anaph", "12. 아나필락시스",
                                   "처방: 에피네프린 0.01 mg/kg 허벅지 근주 / 최대 0.5 mg\n경고: 베타차단제 복용 시 글루카곤",
                                   {"S1", "S7"}},
                                  {"drug:glucagon", "글루카곤 (glucagon)", "처방: 글루카곤 1 mg 정주", {"S9"}}};
  // Numbering starts at 1 and must happen before sending, because answers cite lines as [L1] and
  // the quotes are looked up by that number.
  numberLines(cards, 1);
  return AskContext{cards, AskPatient{std::nullopt, 20.0}};
}

}  // namespace

// One backend, client and storage serve the whole test, so every step relies on the account,
// session and counts left by the steps before it.
TEST(BackendFlow, MemberFromSignUpToDeletion) {
  BackendProcess be;
  HttpNet net(be.port);
  MemoryStorage storage;
  WallClock clock;
  Supa supa({be.url, be.key, false, &net, &storage, &clock});
  const std::string email = "doc@er.kr", password = "correct horse";

  auto up = run<SignUpResult>(net, [&](auto t) { supa.signUp(email, password, "", t); });
  ASSERT_TRUE(up.isOk()) << up.error->message();
  EXPECT_FALSE(up.value->session);  // the address must be confirmed first
  ASSERT_TRUE(up.value->user);
  EXPECT_EQ(up.value->user->identities, 1u);
  std::string code = be.code("signup", email);
  ASSERT_EQ(code.size(), 6u) << be.log();
  EXPECT_EQ(be.log().find(password), std::string::npos);  // the log never holds a password
  EXPECT_EQ(be.log().find(code), std::string::npos);      // nor a mailed code
  EXPECT_NE(be.log().find("signup mail for " + email + " is in the mailbox"), std::string::npos);
  auto perms = std::filesystem::status(be.db + ".mail").permissions();
  // The mailbox holds the codes in plain text, so no permission bit for group or others may be
  // set.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);

  // The other case and the trailing space must still lead to the same account.
  auto again = run<SignUpResult>(net, [&](auto t) { supa.signUp("DOC@er.kr ", "whatever12", "", t); });
  ASSERT_TRUE(again.isOk());
  EXPECT_EQ(again.value->user->identities, 0u);  // an address already registered: no identity

  // The password is right here; the sign-in fails because the address is not confirmed yet.
  auto early = run<Session>(net, [&](auto t) { supa.signIn(email, password, t); });
  EXPECT_EQ(early.error->code, "email_unconfirmed");
  // A token of seven characters with a letter can never equal the six-digit code, so this cannot
  // pass by chance.
  auto wrong = be.call("GET", "/auth/v1/verify?type=signup&email=" + encodeUriComponent(email) + "&token=000000x");
  EXPECT_EQ(wrong->status, 403);
  code = be.code("signup", email);  // the repeated sign-up sent a fresh code
  // The link is opened with a plain request outside the client, so the client gets no session from
  // it and has to sign in below.
  auto link = be.call("GET", "/auth/v1/verify?type=signup&email=" + encodeUriComponent(email) + "&token=" + code);
  ASSERT_EQ(link->status, 200) << link->body;

  // Now that the address is confirmed, a wrong password gives auth_invalid instead of
  // email_unconfirmed.
  auto badPw = run<Session>(net, [&](auto t) { supa.signIn(email, "not the password", t); });
  EXPECT_EQ(badPw.error->code, "auth_invalid");
  auto in = run<Session>(net, [&](auto t) { supa.signIn(email, password, t); });
  ASSERT_TRUE(in.isOk()) << in.error->message();
  EXPECT_EQ(in.value->user.email, email);
  // The session lasts one hour, 3,600,000 ms; the 5 s leave room for the request itself.
  EXPECT_NEAR(in.value->expiresAt - clock.nowMs(), 3'600'000, 5'000);
  EXPECT_TRUE(storage.get(kSessionKey));
  // The access token names this backend as its issuer: a sign-in return with it would be adopted.
  rapidjson::Document claims;
  ASSERT_TRUE(tokenClaims(in.value->accessToken, claims));
  EXPECT_EQ(std::string(claims["iss"].GetString()), be.url + "/auth/v1");
  EXPECT_EQ(std::string(claims["aud"].GetString()), "authenticated");

  auto me = run<Json>(net, [&](auto t) { supa.rpc("me", "{}", t); });
  ASSERT_TRUE(me.isOk());
  // The first star opens the optional outcome, the second the JSON document it points to.
  EXPECT_EQ(std::string((**me.value)["id"].GetString()), in.value->user.id);
  EXPECT_EQ(std::string((**me.value)["status"].GetString()), "new");

  // Copied before the refresh, which replaces the session; the new refresh token must differ from
  // this one.
  std::string oldRefresh = supa.session()->refreshToken;
  auto fresh = run<Session>(net, [&](auto t) { supa.refreshSession(t); });
  ASSERT_TRUE(fresh.isOk()) << fresh.error->message();
  EXPECT_NE(fresh.value->refreshToken, oldRefresh);

  ai::AiClient client([&] { return &supa; }, [] { return std::optional<std::string>("0a1b2c3d-0000-4abc-9def-0123456789ab"); });
  // If the callback never runs, the kind is "none", so a lost reply fails the checks on kind
  // below.
  auto ask = [&](const std::string& q, std::string mode = "card") {
    std::optional<ai::AskResult> got;
    client.ask({mode, q, evidence(), {}}, [&](ai::AskResult r) { got = r; });
    net.pump();
    return got.value_or(ai::AskResult{"none"});
  };
  ai::AskResult answer = ask("에피네프린 근주 최대 용량은?");
  ASSERT_EQ(answer.kind, "answer");
  EXPECT_EQ(answer.mode, "card");
  EXPECT_TRUE(answer.noEvidence);
  EXPECT_EQ(answer.modelName, "");
  ASSERT_TRUE(answer.quotes);
  // The card's first line goes on with " / 최대 0.5 mg", but quote 1 must end before the slash.
  EXPECT_EQ(answer.quotes->at("1"), "처방: 에피네프린 0.01 mg/kg 허벅지 근주");  // quoted as sent
  EXPECT_NE(answer.answer.find("[L1]"), std::string::npos);
  // The citations are removed first, since the digit in [L1] would otherwise count as a number in
  // the answer's own words.
  std::string words = std::regex_replace(answer.answer, std::regex(R"(\[L\d+\])"), "");
  EXPECT_EQ(words.find_first_of("0123456789"), std::string::npos) << answer.answer;  // no number of its own
  // The sources are those of the quoted card; S9 of the other card must not appear.
  EXPECT_EQ(answer.sources, (std::vector<std::string>{"S1", "S7"}));
  // The first quoted answer uses one of three: 3 - 1 = 2.
  EXPECT_EQ(answer.remaining, 2);
  EXPECT_EQ(answer.limit, 3);  // a new account: 3 a day

  ai::AskResult nothing = ask("소아 해열제");
  EXPECT_EQ(nothing.kind, "answer");
  EXPECT_FALSE(nothing.quotes);
  // rfind with position 0 tests for a prefix; more text may follow it.
  EXPECT_EQ(nothing.answer.rfind("티브라에 근거 없음", 0), 0u);
  EXPECT_EQ(nothing.remaining, 2);  // nothing quoted, nothing counted
  EXPECT_EQ(ask("보호자 설명 써줘", "free").noEvidence, true);
  // Refused as pii although its last word matches the first card. The quota read below still shows
  // one use, so it cost nothing.
  EXPECT_EQ(ask("900101-1234567 환자 에피네프린").kind, "pii");

  std::optional<ai::QuotaResult> quota;
  client.quota([&](ai::QuotaResult q) { quota = q; });
  net.pump();
  ASSERT_EQ(quota->kind, "ok");
  // Of the five questions so far, one was quoted and counted: 3 - 1 = 2 left for the member and 5
  // - 1 = 4 for the device.
  EXPECT_EQ(quota->quota->remaining, 2);
  EXPECT_EQ(quota->quota->used, 1);
  EXPECT_TRUE(quota->quota->newAccount);
  EXPECT_EQ(quota->quota->deviceRemaining, 4);

  // This and the next question both match glucagon lines and take the member from 2 to 1 to 0.
  EXPECT_EQ(ask("글루카곤 정주").kind, "answer");
  EXPECT_EQ(ask("베타차단제 글루카곤").remaining, 0);
  // The device has had 3 of 5 at this point, so the scope must be the member.
  ai::AskResult over = ask("에피네프린");
  EXPECT_EQ(over.kind, "quota");
  EXPECT_EQ(over.scope, "user");
  EXPECT_EQ(over.limit, 3);

  // Copied first because signing out clears the client's session. The token's hour has not run
  // out, so the 401 below shows that the backend checks the session and not just the expiry.
  std::string token = supa.session()->accessToken;
  auto out = run<Nothing>(net, [&](auto t) { supa.signOut(t); });
  EXPECT_TRUE(out.isOk());
  EXPECT_FALSE(supa.hasSession());
  EXPECT_FALSE(storage.get(kSessionKey));
  EXPECT_EQ(be.call("POST", "/rest/v1/rpc/me", "{}", token)->status, 401);  // its session has ended

  // Deletion acts on the signed-in account, so a new session is needed after the sign-out.
  ASSERT_TRUE(run<Session>(net, [&](auto t) { supa.signIn(email, password, t); }).isOk());
  auto gone = run<Json>(net, [&](auto t) { supa.rpc("delete_my_account", "{}", t); });
  ASSERT_TRUE(gone.isOk());
  // The call succeeds without a JSON value: the optional is set, but the pointer in it is null.
  EXPECT_EQ(*gone.value, nullptr);
  // The client still holds its session after the deletion, so its token can be tried here; the
  // session is then cleared by hand.
  EXPECT_EQ(be.call("POST", "/rest/v1/rpc/me", "{}", supa.session()->accessToken)->status, 401);
  supa.clearSession();
  // A deleted account answers like a wrong password.
  EXPECT_EQ(run<Session>(net, [&](auto t) { supa.signIn(email, password, t); }).error->code, "auth_invalid");
}

// With --confirm-signups a sign-up returns a session at once, and a taken address is reported as
// an error instead of a user without identities.
TEST(BackendFlow, RecoveryAndPasswordChange) {
  BackendProcess be({"--confirm-signups"});
  HttpNet net(be.port);
  MemoryStorage storage;
  WallClock clock;
  Supa supa({be.url, be.key, false, &net, &storage, &clock});
  auto up = run<SignUpResult>(net, [&](auto t) { supa.signUp("r@er.kr", "first password", "", t); });
  ASSERT_TRUE(up.isOk());
  EXPECT_TRUE(up.value->session);  // confirmed at once
  EXPECT_EQ(run<SignUpResult>(net, [&](auto t) { supa.signUp("r@er.kr", "another one", "", t); }).error->code, "email_taken");
  EXPECT_EQ(run<SignUpResult>(net, [&](auto t) { supa.signUp("s@er.kr", "short", "", t); }).error->code, "weak_password");
  // Drops the session on the client, so that the recovery starts signed out.
  supa.clearSession();

  ASSERT_TRUE(run<Nothing>(net, [&](auto t) { supa.recover("r@er.kr", t); }).isOk());
  // A second request for the same address right after the first is held back, so exactly one
  // recovery mail is expected below.
  EXPECT_EQ(run<Nothing>(net, [&](auto t) { supa.recover("r@er.kr", t); }).error->code, "rate_limited");
  ASSERT_TRUE(run<Nothing>(net, [&](auto t) { supa.recover("nobody@er.kr", t); }).isOk());  // nothing tells
  std::string code = be.code("recovery", "r@er.kr");
  ASSERT_EQ(code.size(), 6u);
  // The wrong code is chosen to differ from the real one, even if that happens to be 999999.
  EXPECT_EQ(run<Session>(net, [&](auto t) { supa.verifyRecovery("r@er.kr", "999999" == code ? "999998" : "999999", t); })
                .error->code,
            "code_invalid");
  // One wrong guess does not spoil the code. Its first correct use signs the member in, and the
  // next line shows that it works once.
  ASSERT_TRUE(run<Session>(net, [&](auto t) { supa.verifyRecovery("r@er.kr", code, t); }).isOk());
  EXPECT_EQ(run<Session>(net, [&](auto t) { supa.verifyRecovery("r@er.kr", code, t); }).error->code, "code_invalid");
  // Relies on the session that verifyRecovery opened; the member has not signed in with a
  // password.
  auto same = run<Nothing>(net, [&](auto t) { supa.updatePassword("first password", t); });
  EXPECT_EQ(same.error->detail, std::string(kSamePassword));
  ASSERT_TRUE(run<Nothing>(net, [&](auto t) { supa.updatePassword("second password", t); }).isOk());
  supa.clearSession();
  // The change takes effect at once: the old password is refused and the new one opens the session
  // used below.
  EXPECT_EQ(run<Session>(net, [&](auto t) { supa.signIn("r@er.kr", "first password", t); }).error->code, "auth_invalid");
  EXPECT_TRUE(run<Session>(net, [&](auto t) { supa.signIn("r@er.kr", "second password", t); }).isOk());
  // Resend answers the same whether or not there is anything to send; the code grant has no flows.
  EXPECT_TRUE(run<Nothing>(net, [&](auto t) { supa.resendSignup("r@er.kr", "", t); }).isOk());
  EXPECT_FALSE(run<Session>(net, [&](auto t) { supa.exchangeCode("abcdefgh", std::string(43, 'v'), t); }).isOk());
  // The path starts with the member's own id, read from the session of the last sign-in. Nothing
  // was uploaded in this test, so removing an object that does not exist must also succeed.
  auto removed = run<Nothing>(net, [&](auto t) { supa.removeObjects("licenses", {supa.session()->user.id + "/license.jpg"}, t); });
  EXPECT_TRUE(removed.isOk());
}
