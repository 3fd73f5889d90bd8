// The ask function's allowance on the real backend: per member, per device whoever asks, the
// attempt limit, the monthly cap, and the door for suspended members.
#include <gtest/gtest.h>

#include "backend_rig.h"
#include "store.h"

using tivra::testing::BackendProcess;
using tivra::testing::parsed;

namespace {

// Default device for ask(), so calls by different members count against the same device unless
// they pass nullptr.
const char* kDevice = "0a1b2c3d-0000-4abc-9def-0123456789ab";

// Both tests start the backend with --confirm-signups, so the sign-up reply already carries an
// access_token. The e-mail is pasted into the JSON as it is and must need no escaping.
std::string member(BackendProcess& be, const std::string& email) {
  auto r = be.call("POST", "/auth/v1/signup", R"({"email":")" + email + R"(","password":"password one"})");
  return parsed(r->body)["access_token"].GetString();
}

// A card question whose words meet its one line, from a device.
httplib::Result ask(BackendProcess& be, const std::string& token, const std::string& question, const char* device = kDevice) {
  // The object is left open here so that the device can be appended; the closing brace is added in
  // the call below. The question goes in unescaped, so it must hold no quotes or backslashes.
  std::string body = R"({"mode":"card","question":")" + question + R"(","context":{"cards":[{"id":"card:a","title":"A",)"
                     R"("text":"[L1] 처방: 에피네프린 근주","sources":["S1"]}]})";
  // With nullptr the field is absent, and the request is not held to the allowance of kDevice.
  if (device) body += std::string(R"(,"device":")") + device + "\"";
  return be.call("POST", "/functions/v1/ask", body + "}", token);
}

}  // namespace

// The steps build on each other's counts in one fresh database: a's three answers and b's two use
// up the device's five.
TEST(BackendAllowance, MemberDeviceAndAttempts) {
  BackendProcess be({"--confirm-signups"});
  std::string a = member(be, "a@er.kr"), b = member(be, "b@er.kr");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ask(be, a, "에피네프린")->status, 200);
  // The device has had 3 of its 5 here, so this refusal can come from the member's own limit
  // alone.
  auto out = ask(be, a, "에피네프린");
  EXPECT_EQ(out->status, 429);
  EXPECT_EQ(std::string(parsed(out->body)["scope"].GetString()), "user");
  EXPECT_EQ(parsed(out->body)["limit"].GetInt(), 3);
  // The device has 2 left, whoever asks on it.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(ask(be, b, "에피네프린")->status, 200);
  // Here b has had 2 of 3 and could still ask, but 3 + 2 = 5 answers have used up the device, so
  // the scope must be "device".
  auto device = ask(be, b, "에피네프린");
  EXPECT_EQ(device->status, 429);
  EXPECT_EQ(std::string(parsed(device->body)["scope"].GetString()), "device");
  auto quota = be.call("POST", "/rest/v1/rpc/ai_quota_v3", std::string(R"({"p_device":")") + kDevice + "\"}", b);
  EXPECT_EQ(parsed(quota->body)["device_remaining"].GetInt(), 0);
  // The refused question was not charged to b: 3 - 2 = 1.
  EXPECT_EQ(parsed(quota->body)["remaining"].GetInt(), 1);
  EXPECT_EQ(be.call("POST", "/rest/v1/rpc/ai_quota_me", "{}", b)->body, "1");
  // Without a token, call() sends the public key as bearer, which counts as not signed in.
  EXPECT_FALSE(parsed(be.call("POST", "/rest/v1/rpc/ai_quota_v3", "{}")->body)["signed_in"].GetBool());

  // Questions that find no line count as attempts only; the attempt limit stops them.
  std::string c = member(be, "c@er.kr");
  // No device is sent, because kDevice is already used up and would be refused first. The question
  // shares no word with the card's line, so remaining stays at 3 through all 15 rounds.
  for (int i = 0; i < 15; ++i) {
    auto r = ask(be, c, "소아 해열제", nullptr);
    ASSERT_EQ(r->status, 200) << i;
    EXPECT_EQ(parsed(r->body)["remaining"].GetInt(), 3);
  }
  // This question does match the line and c still has 3 answers left, so the 15 attempts are what
  // stops it.
  auto attempts = ask(be, c, "에피네프린", nullptr);
  EXPECT_EQ(attempts->status, 429);
  EXPECT_EQ(std::string(parsed(attempts->body)["scope"].GetString()), "attempts");
}

// A cap of 1 is used up by the first answer. The second question is then refused with 503 although
// a has had 1 of 3.
TEST(BackendAllowance, MonthCapAndSuspendedMembers) {
  BackendProcess be({"--confirm-signups", "--month-cap", "1", "--admin", "op@er.kr"});
  std::string a = member(be, "a@er.kr");
  ASSERT_EQ(ask(be, a, "에피네프린")->status, 200);
  auto cap = ask(be, a, "에피네프린");
  EXPECT_EQ(cap->status, 503);
  EXPECT_EQ(std::string(parsed(cap->body)["error"].GetString()), "month_cap");
  {
    // Edits the database file of the running backend directly. The block closes this store before
    // the next request, and the guard, declared after the store, unlocks before the store is
    // destroyed.
    tivra::backend::Store store(be.db);
    std::lock_guard<std::mutex> g(store.lock());
    store.exec("UPDATE users SET status = 'banned' WHERE email = 'a@er.kr'");
  }
  // The token dates from before the ban and the month cap is still used up, so this also shows
  // that the ban is reported ahead of the cap.
  EXPECT_EQ(std::string(parsed(ask(be, a, "에피네프린")->body)["error"].GetString()), "banned");

  // The operator's member list, and its refusal for anyone else.
  std::string op = member(be, "op@er.kr");
  auto list = be.call("POST", "/rest/v1/rpc/admin_members", "{}", op);
  ASSERT_EQ(list->status, 200) << list->body;
  auto doc = parsed(list->body);
  EXPECT_EQ(doc["total"].GetInt(), 2);
  EXPECT_EQ(doc["members"].Size(), 2u);
  // The capped question adds nothing to a's count, which stays at 1; the operator asked nothing.
  for (const auto& m : doc["members"].GetArray())
    EXPECT_EQ(m["asks"].GetInt(), std::string(m["email"].GetString()) == "a@er.kr" ? 1 : 0);
  // The date and time depend on when the test runs, so their shape is checked and not their value.
  EXPECT_TRUE(std::regex_match(std::string(doc["members"][0]["joined"].GetString()), std::regex(R"(\d{4}-\d\d-\d\d)")));
  EXPECT_TRUE(std::regex_match(std::string(doc["members"][0]["last_login"].GetString()), std::regex(R"(\d\d-\d\d \d\d:\d\d)")));
  auto refused = be.call("POST", "/rest/v1/rpc/admin_members", "{}", a);
  EXPECT_EQ(refused->status, 400);
  EXPECT_NE(refused->body.find("LOUNGE:not_admin"), std::string::npos);
  auto me = parsed(be.call("POST", "/rest/v1/rpc/me", "{}", op)->body);
  EXPECT_TRUE(me["is_admin"].GetBool());
  EXPECT_EQ(std::string(me["status"].GetString()), "verified");
}
