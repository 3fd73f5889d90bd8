// The account service.
#include "account/backend.h"

#include <cmath>
#include <memory>

#include "account/pii.h"
#include "lib/data/json.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra::account {
namespace {

// Runs the account flows over the backend client, passing each outcome to a callback. Input is
// checked before a request is sent, and sign-in, sign-up and password reset all finish by loading
// the member record through me(), so the caller gets the same Me from each. The session itself
// lives in the shared client, not here. Callbacks capture this, so the service must outlive its
// pending requests.
std::optional<std::string> nonEmpty(const rapidjson::Value* row, const char* key) {
  auto s = json::str(json::get(row, key));
  if (!s || s->empty()) return std::nullopt;
  return s;
}

template <class T>
Outcome<T> failed(const AccountError& e) {
  return Outcome<T>::fail(e);
}

}  // namespace

// Values outside the two fixed lists are dropped: an unknown specialty stays unset and an unknown
// status leaves the default "new". Empty strings in the optional fields are treated as absent.
Me toMe(const rapidjson::Value* row, const std::string& email) {
  static const char* kSpecialties[] = {"em", "im", "peds", "fm", "gs", "os", "ns", "cs", "ps", "obgy", "psy",
                                       "derm", "oph", "ent", "uro", "neuro", "rehab", "anes", "rad", "etc", "gp", "resident"};
  static const char* kStatuses[] = {"new", "pending", "verified", "rejected", "banned"};
  Me me;
  me.id = json::str(json::get(row, "id")).value_or("");
  me.email = email;
  me.nickname = nonEmpty(row, "nickname");
  me.verifiedAt = nonEmpty(row, "verified_at");
  me.requestedAt = nonEmpty(row, "requested_at");
  me.rejectReason = nonEmpty(row, "reject_reason");
  if (auto s = json::str(json::get(row, "specialty")))
    for (const char* k : kSpecialties)
      if (*s == k) me.specialty = *s;
  if (auto s = json::str(json::get(row, "status")))
    for (const char* k : kStatuses)
      if (*s == k) me.status = *s;
  // Must follow the status loop, because the admin flag counts only for a verified member; a
  // banned member with is_admin set gets false.
  me.isAdmin = json::isTrue(json::get(row, "is_admin")) && me.status == "verified";
  return me;
}

bool validEmail(std::string_view email) {
  static const JsRegex re = JsRegex::literal(kEmailPattern);
  return re.test(email);
}

void AccountService::me(Then<Me> then) {
  supa_.rpc("me", "{}", [this, then = std::move(then)](Outcome<Json> o) {
    if (!o.isOk()) return then(failed<Me>(*o.error));
    const rapidjson::Value* row = o.value->get();
    // The reply may be a list of rows or a single row; the first row is used, and an empty list
    // becomes null and fails the next test.
    if (row && row->IsArray()) row = row->Size() ? &(*row)[0] : nullptr;
    // A reply without a member id means the session belongs to nobody usable, so it is cleared and
    // reported as auth_invalid. A failed request returns earlier and leaves the session alone
    // here.
    if (!row || !row->IsObject() || !json::str(json::get(row, "id"))) {
      supa_.clearSession();
      return then(failed<Me>(supaError("auth_invalid", 401)));
    }
    // The address comes from the session, not from the row, and is empty when there is no session.
    const Session* s = supa_.session();
    then(Outcome<Me>::ok(toMe(row, s ? s->user.email : "")));
  });
}

void AccountService::restore(Then<std::optional<Me>> then) {
  if (!supa_.hasSession()) return then(Outcome<std::optional<Me>>::ok(std::nullopt));
  me([then = std::move(then)](Outcome<Me> o) {
    if (o.isOk()) return then(Outcome<std::optional<Me>>::ok(*o.value));
    // An ended session is an ordinary signed-out start, not an error, so it becomes an empty
    // success; other codes reach the caller as failures.
    if (o.error->code == "auth_invalid") return then(Outcome<std::optional<Me>>::ok(std::nullopt));
    then(failed<std::optional<Me>>(*o.error));
  });
}

void AccountService::signIn(const std::string& email, const std::string& password, Then<Me> then) {
  supa_.signIn(jsTrim(email), password, [this, then = std::move(then)](Outcome<Session> o) {
    if (!o.isOk()) return then(failed<Me>(*o.error));
    me(then);
  });
}

void AccountService::signUp(const std::string& email, const std::string& password, Then<Me> then) {
  // Refused locally, before a request is made; the length is counted by u16Length, not in bytes.
  if (u16Length(password) < kMinPassword) return then(failed<Me>(accountError("weak_password")));
  supa_.signUp(jsTrim(email), password, redirectTo_ ? redirectTo_() : "", [this, then = std::move(then)](Outcome<SignUpResult> o) {
    if (!o.isOk()) return then(failed<Me>(*o.error));
    // A session in the reply means the member is signed in already, with no confirmation step to
    // wait for.
    if (o.value->session) return me(then);
    // A user with a known identity count of zero is reported as an address already taken. When the
    // count is absent, the flow falls through to email_unconfirmed.
    if (o.value->user && o.value->user->identities && *o.value->user->identities == 0)
      return then(failed<Me>(accountError("email_taken")));
    then(failed<Me>(accountError("email_unconfirmed")));
  });
}

void AccountService::resendSignup(const std::string& email, Then<Nothing> then) {
  supa_.resendSignup(jsTrim(email), redirectTo_ ? redirectTo_() : "", std::move(then));
}

void AccountService::sendRecovery(const std::string& email, Then<Nothing> then) { supa_.recover(jsTrim(email), std::move(then)); }

// Chains three requests: the code is exchanged for a session, the new password is set, and the
// member record is loaded. A failure at one step ends the chain with that step's error.
void AccountService::resetPassword(const std::string& email, const std::string& code, const std::string& newPassword,
                                   Then<Me> then) {
  // A code is spent once: never on a password that would be refused.
  if (u16Length(newPassword) < kMinPassword) return then(failed<Me>(accountError("weak_password")));
  static const JsRegex space = JsRegex::literal("\\s+", "g");
  static const JsRegex digits = JsRegex::literal("^[0-9]{6,10}$");
  // Digits are normalized first because the pattern accepts only 0 to 9, and blanks are removed so
  // that a code pasted as "123 456" is sent as "123456".
  std::string c = space.replace(normalizeDigits(code), "");
  if (!digits.test(c)) return then(failed<Me>(accountError("code_invalid")));
  supa_.verifyRecovery(jsTrim(email), c, [this, newPassword, then = std::move(then)](Outcome<Session> o) {
    if (!o.isOk()) return then(failed<Me>(*o.error));
    // The inner callback copies then, since the enclosing lambda is not mutable and its captures
    // are const.
    supa_.updatePassword(newPassword, [this, then](Outcome<Nothing> u) {
      if (!u.isOk()) return then(failed<Me>(*u.error));
      me(then);
    });
  });
}

void AccountService::adminMembers(Then<AdminMembers> then) {
  supa_.rpc("admin_members", "{}", [then = std::move(then)](Outcome<Json> o) {
    if (!o.isOk()) return then(failed<AdminMembers>(*o.error));
    auto list = parseAdminMembers(o.value->get());
    // The request worked but the reply had the wrong shape, which is reported as "unknown" rather
    // than as an empty list.
    if (!list) return then(failed<AdminMembers>(accountError("unknown")));
    then(Outcome<AdminMembers>::ok(std::move(*list)));
  });
}

void AccountService::quota(std::function<void(std::optional<int>)> then) {
  supa_.rpc("ai_quota_me", "{}", [then = std::move(then)](Outcome<Json> o) {
    if (!o.isOk() || !*o.value || !(*o.value)->IsNumber()) return then(std::nullopt);
    double n = (*o.value)->GetDouble();
    if (!std::isfinite(n)) return then(std::nullopt);
    // Clamped before the cast so that the value fits an int: 2.7 gives 2, -1 gives 0 and 5e12
    // gives 1000000000. Non-finite values have already returned none.
    then(static_cast<int>(std::max(0.0, std::floor(std::min(n, 1e9)))));
  });
}

void AccountService::signOut(Then<Nothing> then) { supa_.signOut(std::move(then)); }

// Needs both a session and a user id, because the id forms the path of the stored photo.
void AccountService::deleteAccount(Then<Nothing> then) {
  auto id = supa_.userId();
  if (!supa_.hasSession() || !id) return then(failed<Nothing>(supaError("auth_invalid", 401)));
  // The licence photo of an earlier sign-up flow goes first; a failure there never blocks the deletion.
  supa_.removeObjects(kLicenseBucket, {*id + "/license.jpg"}, [this, then = std::move(then)](Outcome<Nothing>) {
    supa_.rpc("delete_my_account", "{}", [this, then](Outcome<Json> o) {
      if (!o.isOk()) return then(failed<Nothing>(*o.error));
      // The session is cleared only once the backend confirms the deletion; after a failure it is
      // kept, so the member can try again.
      supa_.clearSession();
      then(Outcome<Nothing>::ok({}));
    });
  });
}

}  // namespace tivra::account
