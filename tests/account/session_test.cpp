// The session's forms: from auth replies, in storage, and where it is kept.
#include "account/stored_session.h"

#include <gtest/gtest.h>

#include "app/memory_env.h"
#include "scripted_net.h"

using namespace tivra;
using namespace tivra::account;
using tivra::testing::token;

namespace {
// Takes the same path as a real reply, from JSON text to tokens. The parsed document ends with
// this function, so the result must not point into it.
AuthTokens tokensOf(const std::string& json) {
  rapidjson::Document d;
  d.Parse(json.c_str());
  return authTokensOf(d);
}
}  // namespace

TEST(StoredSession, FromAuthReply) {
  double now = 1'000'000;
  // Lifetimes arrive in seconds and expiries are kept in milliseconds: 120 becomes now + 120'000.
  auto s = sessionFromAuth(tokensOf(tivra::testing::authReply("a", "r", 120)), now, nullptr);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->expiresAt, now + 120'000);
  EXPECT_EQ(s->user, (User{"u1", "a@b.kr"}));
  // Without expires_in (or with a useless one) the session lasts one hour from receipt.
  for (const char* extra : {"", ",\"expires_in\":0", ",\"expires_in\":-5", ",\"expires_in\":\"60\""}) {
    // The extra text goes in before the closing brace. Zero, a negative number and a number
    // written as a string all fall back to the hour.
    std::string json = std::string(R"({"access_token":"a","refresh_token":"r","user":{"id":"u"})") + extra + "}";
    auto t = sessionFromAuth(tokensOf(json), now, nullptr);
    ASSERT_TRUE(t) << extra;
    EXPECT_EQ(t->expiresAt, now + 3'600'000) << extra;
  }
  // User id and e-mail: the reply's, else the token's claims, else the previous session's.
  std::string claims = token(R"({"sub":"from-token","email":"t@b.kr"})");
  // The reply has no user, so the id comes from the token's sub claim and the address from its
  // email claim.
  auto fromClaims = sessionFromAuth(tokensOf(R"({"access_token":")" + claims + R"(","refresh_token":"r"})"), now, nullptr);
  ASSERT_TRUE(fromClaims);
  EXPECT_EQ(fromClaims->user, (User{"from-token", "t@b.kr"}));
  Session prev{"x", "y", 0, {"prev", "p@b.kr"}};
  // "opaque" has no payload to decode, which leaves the previous session as the last source.
  auto fromPrev = sessionFromAuth(tokensOf(R"({"access_token":"opaque","refresh_token":"r"})"), now, &prev);
  ASSERT_TRUE(fromPrev);
  EXPECT_EQ(fromPrev->user, (User{"prev", "p@b.kr"}));
  // The same reply without a previous session gives no user id at all, so no session is made.
  EXPECT_FALSE(sessionFromAuth(tokensOf(R"({"access_token":"opaque","refresh_token":"r"})"), now, nullptr));
  // A user id is not enough: an empty access token, or a refresh token that is not a string (next
  // case), also gives no session.
  EXPECT_FALSE(sessionFromAuth(tokensOf(R"({"access_token":"","refresh_token":"r","user":{"id":"u"}})"), now, nullptr));
  EXPECT_FALSE(sessionFromAuth(tokensOf(R"({"access_token":"a","refresh_token":7,"user":{"id":"u"}})"), now, nullptr));
}

TEST(StoredSession, StoredForm) {
  // The quote inside the token checks the escaping, and the empty address must be written as ""
  // and not left out.
  Session s{"a\"t", "rt", 1234567890123, {"u1", ""}};
  std::string text = storedSessionJson(s);
  EXPECT_EQ(text, R"({"v":1,"access_token":"a\"t","refresh_token":"rt","expires_at_ms":1234567890123,"user":{"id":"u1","email":""}})");
  EXPECT_EQ(readStoredSession(text), s);
  // The address is the one part that may be absent; it then reads as empty.
  auto noEmail = readStoredSession(R"({"v":1,"access_token":"a","refresh_token":"r","expires_at_ms":5,"user":{"id":"u"}})");
  ASSERT_TRUE(noEmail);
  EXPECT_EQ(noEmail->user.email, "");
  // Types are checked strictly: an expiry in quotes, a numeric token and a numeric user id are
  // refused, as are a missing user, JSON that is no object, and text that is no JSON.
  for (const char* bad : {
           R"({"v":1,"access_token":"a","refresh_token":"r","expires_at_ms":"5","user":{"id":"u"}})",
           R"({"access_token":1,"refresh_token":"r","expires_at_ms":5,"user":{"id":"u"}})",
           R"({"access_token":"a","refresh_token":"r","expires_at_ms":5,"user":{"id":5}})",
           R"({"access_token":"a","refresh_token":"r","expires_at_ms":5})", "[]", "not json", ""})
    EXPECT_FALSE(readStoredSession(bad)) << bad;
}

TEST(StoredSession, FilePagesKeepTheSessionInTheTab) {
  MemoryStorage local, tab;
  local.set(kSessionKey, "left over");
  // On an ordinary page the device storage is chosen and its content left alone.
  EXPECT_EQ(pickSessionStorage(false, &local, &tab), &local);
  EXPECT_TRUE(local.get(kSessionKey));
  EXPECT_EQ(pickSessionStorage(true, &local, &tab), &tab);
  EXPECT_FALSE(local.get(kSessionKey));  // a session left in device storage is deleted
  // Device storage is not used as a fallback for a file page, even when it is the only one there.
  EXPECT_EQ(pickSessionStorage(true, &local, nullptr), nullptr);  // no tab storage: memory only
}
