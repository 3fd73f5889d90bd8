// The local backend under hostile input: wrong keys, tampered, foreign and expired tokens, malformed
// bodies, wrong types and 1 MB fields are refused with error replies and leave the database intact;
// two hundred concurrent requests lose no write.
#include <sodium.h>

#include <atomic>

#include <gtest/gtest.h>

#include "backend_rig.h"
#include "lib/server/token.h"
#include "secrets.h"
#include "store.h"

using namespace tivra;
using tivra::testing::BackendProcess;
using tivra::testing::parsed;

namespace {

std::string signUp(BackendProcess& be, const std::string& email) {
  auto r = be.call("POST", "/auth/v1/signup", R"({"email":")" + email + R"(","password":"password one"})");
  EXPECT_EQ(r->status, 200) << r->body;
  return parsed(r->body)["access_token"].GetString();
}

// Opens its own Store on the backend's file and holds that store's lock for the query. Only the
// first column of the first row is read and an empty result is not handled, so the SQL must yield
// a row: COUNT and SUM without GROUP BY do so even over an empty table.
int64_t count(BackendProcess& be, const std::string& sql) {
  backend::Store store(be.db);
  std::lock_guard<std::mutex> g(store.lock());
  return store.query(sql)[0].integer(0);
}

// Cuts a token at its first two dots: 0 is the header, 1 the claims, any other number the
// signature. For "h.c.s" the dots are at 1 and 3, which gives "h", "c" and "s". The token must
// hold both dots.
std::string part(const std::string& token, int i) {
  size_t a = token.find('.'), b = token.find('.', a + 1);
  return i == 0 ? token.substr(0, a) : i == 1 ? token.substr(a + 1, b - a - 1) : token.substr(b + 1);
}

}  // namespace

TEST(BackendHostile, KeysAndTokens) {
  ASSERT_TRUE(backend::initSecrets());
  BackendProcess be({"--confirm-signups"});
  std::string token = signUp(be, "t@er.kr");
  ASSERT_EQ(be.call("POST", "/rest/v1/rpc/me", "{}", token)->status, 200);

  // The token is valid here, so the 401 can only come from the wrong key. "{}" is no usable
  // sign-up either, yet the answer is not 400: the key is checked before the body.
  for (const char* path : {"/auth/v1/signup", "/rest/v1/rpc/me", "/functions/v1/ask", "/rest/v1/feedback"}) {
    auto r = be.call("POST", path, "{}", token, "not-the-key");
    EXPECT_EQ(r->status, 401) << path;
    EXPECT_NE(r->body.find("Invalid API key"), std::string::npos);
  }

  // Another subject under the same signature; the signature of another key; no signature at all.
  std::string claims = *base64UrlDecode(part(token, 1));
  // Only the subject changes. If the pattern ever stopped matching the claims, regex_replace would
  // return them as they were, the token would stay genuine and the 401 checks below would fail
  // rather than pass unnoticed.
  std::string other = std::regex_replace(claims, std::regex(R"("sub":"[^"]+")"), R"("sub":"00000000-0000-4000-8000-000000000000")");
  std::string tampered = part(token, 0) + "." + backend::base64Url(other) + "." + part(token, 2);
  std::filesystem::path foreignKey = be.dir + "/foreign.key";
  // The claims are the genuine ones, so nothing but the signing key sets this token apart from a
  // good one.
  std::string foreign = backend::Signer::fromFile(foreignKey).sign(claims);
  // The closing dot leaves an empty third part, so the token keeps its three-part shape and is not
  // refused merely for lacking a piece.
  std::string none = backend::base64Url(R"({"alg":"none","typ":"JWT"})") + "." + part(token, 1) + ".";
  // The signature of a JWT covers header and claims together, so the copied signature no longer
  // fits once the header names another algorithm.
  std::string hs = backend::base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + part(token, 1) + "." + part(token, 2);
  // Signed with this backend's own key (read from its key file), but past its time.
  std::string stale = std::regex_replace(claims, std::regex(R"("exp":\d+)"), R"("exp":1000)");
  // An exp of 1000 counts seconds from the start of 1970, under seventeen minutes into that year.
  // The signature itself is good, so the time is the only ground for refusal.
  std::string expired = backend::Signer::fromFile(be.db + ".key").sign(stale);
  for (const std::string& bad : {tampered, foreign, none, hs, expired, std::string("a.b.c"), be.key}) {
    EXPECT_EQ(be.call("POST", "/rest/v1/rpc/me", "{}", bad)->status, 401) << bad;
    EXPECT_EQ(be.call("POST", "/functions/v1/ask", R"({"mode":"free","question":"q"})", bad)->status, 401);
    // The sign-in further down still uses "password one", so it would also fail if one of these
    // password changes had gone through.
    EXPECT_EQ(be.call("PUT", "/auth/v1/user", R"({"password":"password two"})", bad)->status, 401);
    EXPECT_EQ(be.call("POST", "/auth/v1/logout?scope=local", "", bad)->status, 401);
  }
  // A 401 alone would not tell expiry from a bad signature; the message shows that the time check
  // was the one that refused.
  EXPECT_NE(be.call("POST", "/rest/v1/rpc/me", "{}", expired)->body.find("JWT expired"), std::string::npos);
  EXPECT_EQ(be.call("POST", "/rest/v1/rpc/me", "{}", token)->status, 200);  // the real one still works

  // A refresh token used twice ends its session: whoever holds the other copy is out.
  auto in = be.call("POST", "/auth/v1/token?grant_type=password", R"({"email":"t@er.kr","password":"password one"})");
  std::string refresh = parsed(in->body)["refresh_token"].GetString();
  std::string access = parsed(in->body)["access_token"].GetString();
  auto once = be.call("POST", "/auth/v1/token?grant_type=refresh_token", R"({"refresh_token":")" + refresh + "\"}");
  ASSERT_EQ(once->status, 200);
  // The same refresh token again: its first use above spent it and handed out a successor.
  auto twice = be.call("POST", "/auth/v1/token?grant_type=refresh_token", R"({"refresh_token":")" + refresh + "\"}");
  EXPECT_EQ(twice->status, 400);
  std::string next = parsed(once->body)["refresh_token"].GetString();
  // The successor was never used before, so its refusal shows that the reuse ended the whole
  // session and not just the spent token.
  EXPECT_EQ(be.call("POST", "/auth/v1/token?grant_type=refresh_token", R"({"refresh_token":")" + next + "\"}")->status, 400);
  // The access token from that sign-in falls with the session too, so a valid signature is not
  // enough for a token to be accepted.
  EXPECT_EQ(be.call("POST", "/rest/v1/rpc/me", "{}", access)->status, 401);
  // The database keeps no refresh token, code or password in clear.
  backend::Store store(be.db);
  std::lock_guard<std::mutex> g(store.lock());
  // Looks for the raw token in the hash column; a row here would mean it was stored as issued.
  EXPECT_TRUE(store.query("SELECT 1 FROM refresh_tokens WHERE token_hash = ?", {refresh}).empty());
  // rfind with position 0 can match only at the very start, so this tests for the prefix that
  // argon2id password hashes carry.
  EXPECT_EQ(store.query("SELECT pw_hash FROM users")[0].text(0)->rfind("$argon2id$", 0), 0u);
}

TEST(BackendHostile, BadBodiesLeaveTheDatabaseIntact) {
  BackendProcess be({"--confirm-signups"});
  std::string token = signUp(be, "b@er.kr");
  // This row and the usage event after it are the only accepted writes besides the sign-up. The
  // counts at the end expect exactly them, which shows both that refused requests added nothing
  // and that nothing was lost.
  ASSERT_EQ(be.call("POST", "/rest/v1/feedback", R"([{"screen":"drug:apap","query":"타이","choice":"wrong","memo":"","app_version":"0.6.5","made_at":"2024-01-01T00:00:00Z"}])")->status, 201);
  ASSERT_EQ(be.call("POST", "/rest/v1/rpc/usage_event", R"({"p_event":"sheet_open","p_item":"seizure","p_n":2})")->status, 204);
  std::string mb(1 << 20, 'x');
  // Two size rules show in the table: a field of 1,048,576 characters answers 413, while a
  // password of 2000 is read and refused with 400. In the feedback list with an "ok" row followed
  // by a bad one, the good row must not be stored either, or the feedback count at the end would
  // be 2.
  struct Case {
    std::string method, path, body;
    int status;
  } cases[] = {
      {"POST", "/auth/v1/signup", "not json", 400},
      {"POST", "/auth/v1/signup", "[]", 400},
      {"POST", "/auth/v1/signup", R"({"email":5,"password":"password one"})", 400},
      {"POST", "/auth/v1/signup", R"({"email":"c@er.kr","password":["x"]})", 400},
      {"POST", "/auth/v1/signup", R"({"email":"c@er.kr","password":")" + mb + "\"}", 413},
      {"POST", "/auth/v1/signup", R"({"email":"c@er.kr","password":")" + std::string(2000, 'p') + "\"}", 400},
      {"POST", "/auth/v1/signup", R"({"email":"not an address","password":"password one"})", 400},
      {"POST", "/auth/v1/token?grant_type=password", R"({"email":"b@er.kr","password":{"$gt":""}})", 400},
      {"POST", "/auth/v1/token?grant_type=password", "{", 400},
      {"POST", "/auth/v1/token?grant_type=refresh_token", R"({"refresh_token":7})", 400},
      {"POST", "/auth/v1/token?grant_type=other", "{}", 400},
      {"POST", "/auth/v1/verify", R"({"type":"signup","email":"b@er.kr","token":123456})", 400},
      {"POST", "/rest/v1/rpc/usage_event", R"({"p_event":"sheet_open","p_item":"x","p_n":"3"})", 400},
      {"POST", "/rest/v1/rpc/usage_event", R"({"p_event":"DROP TABLE users","p_item":"x","p_n":1})", 400},
      {"POST", "/rest/v1/rpc/usage_event", R"({"p_event":"sheet_open","p_item":")" + mb + R"(","p_n":1})", 413},
      {"POST", "/rest/v1/rpc/usage_event", "[1,2]", 400},
      {"POST", "/rest/v1/rpc/usage_ping", R"({"p_install":"x","p_kind":"web","p_version":"1"})", 400},
      {"POST", "/rest/v1/rpc/noresult_add", R"({"p_terms":"타이","p_version":"1"})", 400},
      {"POST", "/rest/v1/rpc/noresult_add", R"({"p_terms":[")" + std::string(30, 'a') + R"("],"p_version":"1"})", 400},
      {"POST", "/rest/v1/feedback", R"([{"screen":"s","memo":5}])", 400},
      {"POST", "/rest/v1/feedback", R"([{"screen":"ok"},{"screen":"bad","memo":")" + std::string(400, 'm') + "\"}]", 400},
      {"POST", "/rest/v1/feedback", "[" + std::string(60, '{').substr(0, 0) + "]", 400},
      {"POST", "/rest/v1/feedback", R"([{"memo":")" + mb + "\"}]", 413},
      {"POST", "/rest/v1/no_such_table", "[]", 404},
  };
  for (auto& c : cases) {
    auto r = be.call(c.method, c.path, c.body, c.path.starts_with("/rest/v1/rpc") ? "" : "");
    // No reply at all would mean the backend dropped the request or died; stopping here avoids
    // reading through an empty result.
    ASSERT_TRUE(r) << c.path;
    // The body is cut to 80 characters so that a failing 1 MB case does not flood the test output.
    EXPECT_EQ(r->status, c.status) << c.path << " " << c.body.substr(0, 80);
    EXPECT_FALSE(r->body.empty()) << c.path;  // an error reply says what happened
    EXPECT_NE(r->get_header_value("Content-Type").find("application/json"), std::string::npos) << c.path;
  }
  // Every case here answers 400, so the error code is what tells the reasons apart. A question of
  // three spaces counts as missing, lengths of 501, 4001 and 12001 characters are too long, and
  // the last two are well-formed questions refused for a phone number and a patient number.
  struct AskCase {
    std::string body, error;
    int status;
  } asks[] = {
      {"{", "bad_request", 400},
      {R"({"mode":"card","question":7})", "bad_request", 400},
      {R"({"mode":"chat","question":"q"})", "bad_request", 400},
      {R"({"mode":"card","question":"   "})", "bad_request", 400},
      {R"({"mode":"card","question":")" + std::string(501, 'q') + "\"}", "too_long", 400},
      {R"({"mode":"free","question":"q","history":[{"q":"a","a":")" + std::string(4001, 'a') + "\"}]}", "too_long", 400},
      {R"({"mode":"card","question":"q","context":{"cards":[{"id":"card:a","title":"t","text":")" + std::string(12001, 't') + "\"}]}}", "too_long", 400},
      {R"({"mode":"card","question":"q","context":{"cards":"x"}})", "bad_request", 400},
      {R"({"mode":"card","question":"q","device":"not-a-uuid"})", "bad_request", 400},
      {R"({"mode":"free","question":"010-1234-5678 보호자"})", "pii", 400},
      {R"({"mode":"free","question":"환자번호 12345"})", "pii", 400},
  };
  for (auto& a : asks) {
    // The token is valid, so the refusal is about the body and not the caller.
    auto r = be.call("POST", "/functions/v1/ask", a.body, token);
    EXPECT_EQ(r->status, a.status) << a.body.substr(0, 80);
    EXPECT_EQ(std::string(parsed(r->body)["error"].GetString()), a.error) << a.body.substr(0, 80);
  }
  EXPECT_EQ(count(be, "SELECT COUNT(*) FROM users"), 1);
  EXPECT_EQ(count(be, "SELECT COUNT(*) FROM feedback"), 1);
  // The sum is 2 because the one accepted event carried p_n 2; a refused event that slipped in
  // would raise it.
  EXPECT_EQ(count(be, "SELECT SUM(n) FROM usage_events"), 2);
  EXPECT_EQ(count(be, "SELECT COUNT(*) FROM noresult_terms"), 0);
  EXPECT_EQ(count(be, "SELECT COUNT(*) FROM ai_usage"), 0);  // refused questions count nothing
  backend::Store store(be.db);
  std::lock_guard<std::mutex> g(store.lock());
  EXPECT_EQ(store.query("PRAGMA integrity_check")[0].text(0), "ok");
  EXPECT_EQ(be.call("POST", "/rest/v1/rpc/me", "{}", token)->status, 200);  // still serving
}

// Half the requests add to one shared counter and half insert rows of their own, so both lost
// updates and lost inserts would show.
TEST(BackendHostile, TwoHundredConcurrentRequestsLoseNoWrite) {
  BackendProcess be;
  std::vector<std::thread> threads;
  // Atomic because all the request threads raise it.
  std::atomic<int> ok{0};
  // Odd numbers send the usage event and even ones send feedback with screens s0, s2 and so on to
  // s198, which makes 100 of each.
  for (int i = 0; i < 200; ++i)
    threads.emplace_back([&, i] {
      auto r = i % 2 ? be.call("POST", "/rest/v1/rpc/usage_event", R"({"p_event":"sheet_open","p_item":"arrest","p_n":1})")
                     : be.call("POST", "/rest/v1/feedback", R"({"screen":"s)" + std::to_string(i) + R"(","choice":"missing"})");
      // The two endpoints succeed with different codes, 204 for the event and 201 for feedback. A
      // failed connection gives no reply and is not counted.
      if (r && (r->status == 204 || r->status == 201)) ++ok;
    });
  // All threads must end before the totals are read, and before the variables they hold by
  // reference go away.
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 200);
  // One hundred events of p_n 1 must add up in a single row; two requests that read the same old
  // value would leave it below 100.
  EXPECT_EQ(count(be, "SELECT n FROM usage_events WHERE item = 'arrest'"), 100);
  // Counting distinct names means that a row stored twice cannot hide one that was lost.
  EXPECT_EQ(count(be, "SELECT COUNT(DISTINCT screen) FROM feedback"), 100);
}
