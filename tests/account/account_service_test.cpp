// The account service: the checks made before any request, sign-up replies without a session,
// recovery codes, the member record, the operator's list and account deletion.
#include <gtest/gtest.h>

#include "account/backend.h"
#include "scripted_net.h"

using namespace tivra;
using namespace tivra::account;
using tivra::testing::ClientRig;

namespace {
// Drives the account service over a scripted network, with no server. A test makes a call on Rig,
// inspects the request that was sent, feeds a reply by hand and then reads the outcome that Got
// caught. Requests that follow one another appear only after the earlier one is answered, so the
// order of replies is part of each test. The parsing of member records and of the operator's list
// is also tested directly on JSON.
struct Rig : ClientRig {
  std::unique_ptr<AccountService> service;
  explicit Rig(bool signedIn = false) {
    // The base method is named in full because the constructor's parameter hides it. Either branch
    // has to run before the service is built, since the service is given *supa.
    if (signedIn) ClientRig::signedIn(3'600'000);
    else make();
    service = std::make_unique<AccountService>(*supa, [] { return std::string("https://tivra.kr/app/"); });
  }
};
// Catches the outcome of one call. The callback holds a pointer to this object, so the object must
// stay in place until the reply has been delivered.
template <class T>
struct Got {
  std::optional<Outcome<T>> o;
  Then<T> then() {
    return [this](Outcome<T> r) { o = std::move(r); };
  }
  // An empty string means either success or no outcome yet, so tests of success check `o` and
  // isOk() instead.
  std::string code() const { return o && o->error ? o->error->code : ""; }
};
rapidjson::Document parse(const std::string& s) {
  rapidjson::Document d;
  d.Parse(s.c_str());
  return d;
}
}  // namespace

TEST(AccountService, ChecksBeforeSending) {
  Rig r;
  Got<Me> up;
  r.service->signUp("a@b.kr", "1234567", up.then());
  EXPECT_EQ(up.code(), "weak_password");
  Got<Me> reset;
  // Five digits are refused although the password is long enough, which shows that the code has
  // its own check.
  r.service->resetPassword("a@b.kr", "12345", "longenough1", reset.then());
  EXPECT_EQ(reset.code(), "code_invalid");
  Got<Me> shortPw;
  r.service->resetPassword("a@b.kr", "123456", "short", shortPw.then());
  EXPECT_EQ(shortPw.code(), "weak_password");  // the code is never spent on a password that would be refused
  // Covers all three calls above: not one of them reached the network.
  EXPECT_TRUE(r.net.sent.empty());
}

TEST(AccountService, SignUpWithoutSessionIsTakenOrUnconfirmed) {
  // Only an identities list that is present and empty means the address is taken. A filled list,
  // here nested under "user", and a missing list both mean the address still awaits confirmation.
  struct Case {
    const char* reply;
    const char* code;
  } cases[] = {
      {R"({"id":"u9","email":"a@b.kr","identities":[]})", "email_taken"},
      {R"({"user":{"id":"u9","email":"a@b.kr","identities":[{"id":"x"}]}})", "email_unconfirmed"},
      {R"({"id":"u9","email":"a@b.kr"})", "email_unconfirmed"},
  };
  for (const Case& c : cases) {
    // A new rig for each case keeps the count of sent requests at one.
    Rig r;
    Got<Me> got;
    r.service->signUp("  a@b.kr ", "password1", got.then());
    ASSERT_EQ(r.net.sent.size(), 1u);
    auto body = parse(*r.net.next().body);
    EXPECT_EQ(std::string(body["email"].GetString()), "a@b.kr");
    EXPECT_NE(r.net.next().url.find("redirect_to="), std::string::npos);
    r.net.reply(200, c.reply);
    EXPECT_EQ(got.code(), c.code) << c.reply;
  }
}

// Resetting a password takes three requests in turn: verify the code, set the password, load the
// member. Full-width digits and the blank between them are normalised, so "１２３ ４５６" is sent as
// "123456".
TEST(AccountService, RecoveryCodeWithSpacesAndFullWidthDigits) {
  Rig r;
  Got<Me> got;
  r.service->resetPassword(" a@b.kr ", "１２３ ４５６", "new-password", got.then());
  ASSERT_EQ(r.net.sent.size(), 1u);
  EXPECT_NE(r.net.next().url.find("/auth/v1/verify"), std::string::npos);
  auto body = parse(*r.net.next().body);
  EXPECT_EQ(std::string(body["token"].GetString()), "123456");
  EXPECT_EQ(std::string(body["email"].GetString()), "a@b.kr");
  r.net.reply(200, tivra::testing::authReply("at2", "rt2", 3600));
  ASSERT_EQ(r.net.pending.size(), 1u);
  EXPECT_EQ(r.net.next().method, "PUT");  // the new password with the new session
  r.net.reply(200, R"({"id":"u1"})");
  ASSERT_EQ(r.net.pending.size(), 1u);
  EXPECT_NE(r.net.next().url.find("/rest/v1/rpc/me"), std::string::npos);
  r.net.reply(200, R"({"id":"u1","status":"verified"})");
  ASSERT_TRUE(got.o && got.o->isOk());
  EXPECT_EQ(got.o->value->status, "verified");
}

TEST(AccountService, MemberRecord) {
  // The empty nickname is read as no nickname at all, while a known specialty is kept.
  auto row = parse(R"({"id":"u1","nickname":"","specialty":"em","status":"verified","is_admin":true})");
  Me me = toMe(&row, "a@b.kr");
  EXPECT_EQ(me.id, "u1");
  EXPECT_FALSE(me.nickname);
  EXPECT_EQ(me.specialty, "em");
  EXPECT_TRUE(me.isAdmin);
  // "xx" is not an accepted specialty, so it is dropped without rejecting the record.
  auto odd = parse(R"({"id":"u2","specialty":"xx","status":"pending","is_admin":true})");
  Me other = toMe(&odd, "");
  EXPECT_FALSE(other.specialty);
  EXPECT_FALSE(other.isAdmin);  // an administrator flag counts only for a verified member
  // An unrecognised status falls back to "new".
  auto unknown = parse(R"({"id":"u3","status":"weird","is_admin":"true"})");
  EXPECT_EQ(toMe(&unknown, "").status, "new");
  // A reply without a member row: the account is gone, the session is cleared.
  Rig r(true);
  Got<Me> got;
  r.service->me(got.then());
  r.net.reply(200, "[]");
  EXPECT_EQ(got.code(), "auth_invalid");
  EXPECT_FALSE(r.supa->hasSession());
}

TEST(AccountService, OperatorListIsCheckedAsAWhole) {
  // Each reply breaks one rule: a negative total, a total given as text, an array at the top
  // level, and members that are not an array. Any one of these rejects the whole list.
  for (const char* bad : {R"({"total":-1,"new7":0,"confirmed":0,"members":[]})", R"({"total":"3","new7":0,"confirmed":0,"members":[]})",
                          R"([{"total":1}])", R"({"total":1,"new7":0,"confirmed":0,"members":{}})"}) {
    auto d = parse(bad);
    EXPECT_FALSE(parseAdminMembers(&d)) << bad;
  }
  // Faults inside a member are milder: the bad fields of the second entry are blanked and the
  // entry stays, while the bare 5 is dropped. That leaves two members although the total says 3,
  // so the two counts need not agree.
  auto d = parse(R"({"total":3,"new7":1,"confirmed":2,"month_cost":1.25,"members":[
      {"joined":"2026-12-01","email":"a@b.kr","confirmed":true,"last_login":"12-17 09:05","asks":4},
      {"joined":"2026-12-1","email":7,"confirmed":"yes","last_login":"2026-12-17T09:05","asks":-2}, 5]})");
  auto list = parseAdminMembers(&d);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->monthCost, "1.25");
  ASSERT_EQ(list->members.size(), 2u);
  EXPECT_EQ(list->members[0].lastLogin, "12-17 09:05");
  // "2026-12-1" has a one-digit day, so the date is not accepted and becomes empty.
  EXPECT_EQ(list->members[1].joined, "");
  EXPECT_EQ(list->members[1].email, "");
  EXPECT_FALSE(list->members[1].confirmed);
  EXPECT_FALSE(list->members[1].lastLogin);
  EXPECT_EQ(list->members[1].asks, 0);
  // A cost that is not a number becomes "0", unlike a wrong total, which rejects the reply.
  auto cost = parse(R"({"total":0,"new7":0,"confirmed":0,"month_cost":"abc","members":[]})");
  EXPECT_EQ(parseAdminMembers(&cost)->monthCost, "0");
}

TEST(AccountService, DeletionRemovesThePhotoFirstAndIgnoresItsFailure) {
  Rig r(true);
  Got<Nothing> got;
  r.service->deleteAccount(got.then());
  ASSERT_EQ(r.net.sent.size(), 1u);
  EXPECT_NE(r.net.next().url.find("/storage/v1/object/licenses"), std::string::npos);
  EXPECT_NE(r.net.next().body->find("u1/license.jpg"), std::string::npos);
  // The refused photo removal must not stop the deletion: the next request is still the account
  // call, and the final outcome is a success.
  r.net.reply(403, R"({"error":"forbidden"})");
  ASSERT_EQ(r.net.pending.size(), 1u);
  EXPECT_NE(r.net.next().url.find("/rest/v1/rpc/delete_my_account"), std::string::npos);
  r.net.reply(200, "null");
  ASSERT_TRUE(got.o && got.o->isOk());
  EXPECT_FALSE(r.supa->hasSession());
  // Without a session there is no account to delete, so the call ends with auth_invalid.
  Rig none;
  Got<Nothing> out;
  none.service->deleteAccount(out.then());
  EXPECT_EQ(out.code(), "auth_invalid");
}
