// The auth interface: sign-up, the password, refresh and code grants, sign-out, resent and recovery
// codes (written to the log: there is no mail server), verification and the password change.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "backend.h"
#include "lib/data/json.h"
#include "lib/server/url.h"

namespace tivra::backend {
namespace {

constexpr int64_t kCodeLifetime = 3600;  // seconds a mailed code stays valid
constexpr int64_t kCodeInterval = 60;    // seconds between two codes for one address
constexpr int kCodeFailures = 5;         // wrong tries that spend a code
// Counted in code points, not bytes: eight Korean syllables pass, though they take 24 bytes in
// UTF-8.
constexpr size_t kMinPassword = 8;
// Counted in bytes, as this bounds how much input a request can hand to the password hashing.
constexpr size_t kMaxPasswordBytes = 1024;

using Req = httplib::Request;
using Res = httplib::Response;

// The general error form, with the status repeated in the body. Refused refresh tokens use the
// OAuth form of grantError instead.
void authError(Res& res, int status, const std::string& code, const std::string& msg) {
  reply(res, status, "{\"code\":" + std::to_string(status) + ",\"error_code\":" + json::quote(code) + ",\"msg\":" +
                         json::quote(msg) + "}");
}

// The status is fixed at 400, which OAuth prescribes for invalid_grant.
void grantError(Res& res, const std::string& code, const std::string& msg) {
  reply(res, 400, "{\"error\":\"invalid_grant\",\"error_description\":" + json::quote(msg) + ",\"error_code\":" +
                      json::quote(code) + "}");
}

// A password of the right type and length, or an error reply.
bool passwordOk(const rapidjson::Value& body, Res& res, std::string* out) {
  // On every failure the reply is already written, so the caller only has to return. *out is set
  // on success alone.
  auto pw = json::str(body, "password");
  if (!pw) {
    authError(res, 400, "validation_failed", "password is required");
    return false;
  }
  if (pw->size() > kMaxPasswordBytes) {
    authError(res, 400, "validation_failed", "password is too long");
    return false;
  }
  if (codePoints(*pw) < kMinPassword) {
    authError(res, 422, "weak_password", "Password should be at least 8 characters.");
    return false;
  }
  *out = *pw;
  return true;
}

// Like passwordOk, this answers the request itself when it returns false.
bool bodyObject(const Req& req, Res& res, rapidjson::Document& body) {
  if (jsonBody(req, body) && body.IsObject()) return true;
  authError(res, 400, "bad_json", "the body is not a JSON object");
  return false;
}

std::string codeHash(const std::string& kind, const std::string& email, const std::string& code) {
  // Kind and address are part of the hashed text, so the same six digits give another hash for
  // another address, and a sign-up code cannot serve as a recovery code.
  return sha256Hex(kind + ":" + email + ":" + code);
}

// Writes one mail as its own file in the mailbox folder (the folder and the file readable by the user
// only), named so that later mails sort after earlier ones.
bool deliver(Backend& b, const std::string& kind, const std::string& text) {
  // Tells apart mails written in the same second; atomic because requests may run on several
  // threads.
  static std::atomic<unsigned long> serial{0};
  std::error_code ec;
  // Errors land in ec and throw nothing. If the folder could not be made, the open below fails and
  // that is what gets reported.
  std::filesystem::create_directories(b.opt.mailbox, ec);
  // Replaces the mode even when the folder already existed with wider rights.
  std::filesystem::permissions(b.opt.mailbox, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  char name[64];
  // Zero padding makes the order of names the order of time: second 1700000000 with serial 3
  // becomes "001700000000-000003-signup.txt". The remainder keeps the serial at six digits.
  std::snprintf(name, sizeof name, "%012lld-%06lu-%s.txt", static_cast<long long>(b.now()), serial++ % 1000000,
                kind == "signup" ? "signup" : "recovery");
  std::string path = (std::filesystem::path(b.opt.mailbox) / name).string();
  // O_EXCL makes an existing name an error, so no earlier mail is overwritten.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  // A short write counts as a failure, since a mail cut off in the middle may lack its code.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close comes first in the expression so that the descriptor is released even when the write
  // failed.
  return ::close(fd) == 0 && ok;
}

// A new code for the address (inside the caller's transaction), written to the log; false when one
// was sent less than a minute ago.
bool sendCode(Backend& b, const std::string& kind, const std::string& email) {
  int64_t now = b.now();
  auto last = b.store.query("SELECT sent_at FROM codes WHERE email = ? AND kind = ?", {email, kind});
  // At 59 seconds the request is refused, at 60 it goes through. Nothing has been changed yet when
  // this returns false.
  if (!last.empty() && now - last[0].integer(0) < kCodeInterval) return false;
  std::string code = sixDigitCode();
  // Only the hash is stored; the code itself leaves this function in the mail alone. The failure
  // count starts again at 0 with the new code.
  b.store.exec("INSERT OR REPLACE INTO codes (email, kind, code_hash, expires_at, sent_at, failures) VALUES (?, ?, ?, ?, ?, 0)",
               {email, kind, codeHash(kind, email, code), now + kCodeLifetime, now});
  std::string mail = "To: " + email + "\nKind: " + kind + "\nCode: " + code + "\nValid: 60 minutes\n";
  if (kind == "signup")
    mail += "Link: " + b.issuer + "/verify?type=signup&email=" + encodeUriComponent(email) + "&token=" + code + "\n";
  // The code is a secret: it goes to the mailbox only; the log says that a mail went out.
  b.log(kind + " mail for " + email + (deliver(b, kind, mail) ? " is in the mailbox" : " could not be written to the mailbox"));
  return true;
}

// Spends a matching code (inside the caller's transaction); a wrong try counts, and the fifth spends it.
bool takeCode(Backend& b, const std::string& kind, const std::string& email, const std::string& code) {
  auto rows = b.store.query("SELECT code_hash, expires_at, failures FROM codes WHERE email = ? AND kind = ?", {email, kind});
  if (rows.empty()) return false;
  // The code is already dead in the second that equals expires_at.
  bool live = rows[0].integer(1) > b.now();
  if (live && sameText(*rows[0].text(0), codeHash(kind, email, code))) {
    // Deleting the row is what makes a code work only once.
    b.store.exec("DELETE FROM codes WHERE email = ? AND kind = ?", {email, kind});
    return true;
  }
  // The stored count does not yet include this try: with 4 stored, 4 + 1 reaches 5 and the row
  // goes. An expired code is removed at the first try, whatever its count.
  if (!live || rows[0].integer(2) + 1 >= kCodeFailures) b.store.exec("DELETE FROM codes WHERE email = ? AND kind = ?", {email, kind});
  else b.store.exec("UPDATE codes SET failures = failures + 1 WHERE email = ? AND kind = ?", {email, kind});
  // The caller must commit after false as well, or the counted try is lost.
  return false;
}

const std::string& decoyHash() {
  // A real hash of a random password that nobody knows, made once on first use. passwordGrant
  // checks against it when the address has no account.
  static const std::string h = hashPassword(randomToken(16));
  return h;
}

void signup(Backend& b, const Req& req, Res& res) {
  rapidjson::Document body;
  if (!bodyObject(req, res, body)) return;
  auto email = cleanEmail(json::get(body, "email"));
  if (!email) return authError(res, 400, "email_address_invalid", "Unable to validate email address: invalid format");
  std::string password;
  if (!passwordOk(body, res, &password)) return;
  // Hashed before the lock is taken, so other requests need not wait for it. It also runs before
  // the address is looked up, so taken and new addresses both go through this work.
  std::string hash = hashPassword(password);
  std::lock_guard<std::mutex> g(b.store.lock());
  Store::Tx tx(b.store);
  auto existing = b.store.query("SELECT id, confirmed_at FROM users WHERE email = ?", {*email});
  if (!existing.empty()) {
    // When sign-ups are confirmed at once no mail is involved, and the client is told openly that
    // the address is taken.
    if (b.opt.confirmSignups) return authError(res, 422, "user_already_exists", "User already registered");
    // The result is ignored on purpose: within the 60 seconds no new code goes out, but the answer
    // must not differ. The password just sent is dropped; the account keeps the one it has.
    if (!existing[0].text(1)) sendCode(b, "signup", *email);  // an unconfirmed account gets a fresh code
    tx.commit();
    // The same answer as for a new address, with no identity: nothing tells whether the address is taken.
    return reply(res, 200, "{\"id\":" + json::quote(newUuid()) + ",\"aud\":\"authenticated\",\"role\":\"authenticated\",\"email\":" +
                               json::quote(*email) + ",\"identities\":[]}");
  }
  std::string id = newUuid();
  int64_t now = b.now();
  bool admin = b.opt.admins.count(*email) > 0;
  // confirmed_at is filled only when sign-ups are confirmed at once; otherwise confirmByCode fills
  // it later. Addresses in the admins option start out as "verified", all others as "new".
  b.store.exec(
      "INSERT INTO users (id, email, pw_hash, created_at, confirmed_at, status, is_admin, verified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {id, *email, hash, now, b.opt.confirmSignups ? Arg(now) : Arg(), admin ? "verified" : "new", admin ? 1 : 0,
       admin ? Arg(std::to_string(now)) : Arg()});
  b.log("signup " + *email + (b.opt.confirmSignups ? " (confirmed at once)" : ""));
  if (b.opt.confirmSignups) {
    // Runs in the same transaction as the insert above, so the account and its first session are
    // stored together.
    std::string session = issueSession(b, id, *email);
    tx.commit();
    return reply(res, 200, session);
  }
  sendCode(b, "signup", *email);
  // Read before the commit but on the same store, so it already sees the row just inserted.
  std::string user = userJson(b, id);
  tx.commit();
  reply(res, 200, user);
}

void passwordGrant(Backend& b, const rapidjson::Value& body, Res& res) {
  auto email = cleanEmail(json::get(body, "email"));
  auto password = json::str(body, "password");
  // A malformed address or an oversized password gets the same answer as a wrong one.
  if (!email || !password || password->size() > kMaxPasswordBytes)
    return authError(res, 400, "invalid_credentials", "Invalid login credentials");
  // A copy of the row, so that it can still be used after the lock is released. The password check
  // then runs without holding up the store.
  std::optional<Row> user;
  {
    std::lock_guard<std::mutex> g(b.store.lock());
    auto rows = b.store.query("SELECT id, pw_hash, confirmed_at FROM users WHERE email = ?", {*email});
    if (!rows.empty()) user = rows[0];
  }
  // checkPassword must stay on the left of the &&: it then runs for unknown addresses too, against
  // the decoy, and the response time does not give away whether an account exists.
  bool ok = checkPassword(user ? *user->text(1) : decoyHash(), *password) && user;
  if (!ok) return authError(res, 400, "invalid_credentials", "Invalid login credentials");
  // Told only to someone who has just given the right password.
  if (!user->text(2)) return authError(res, 400, "email_not_confirmed", "Email not confirmed");
  // Taken a second time, now for writing; the first lock ended with its block, and holding both
  // would deadlock.
  std::lock_guard<std::mutex> g(b.store.lock());
  Store::Tx tx(b.store);
  std::string session = issueSession(b, *user->text(0), *email);
  tx.commit();
  reply(res, 200, session);
}

void refreshGrant(Backend& b, const rapidjson::Value& body, Res& res) {
  auto token = json::str(body, "refresh_token");
  if (!token || token->empty() || token->size() > 200)
    return grantError(res, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  std::lock_guard<std::mutex> g(b.store.lock());
  Store::Tx tx(b.store);
  // Columns by index: 0 token revoked, 1 session id, 2 session revoked, 3 user id, 4 address. The
  // token is looked up by its hash because the plain value is not stored.
  auto rows = b.store.query(
      "SELECT r.revoked, r.session_id, s.revoked, u.id, u.email FROM refresh_tokens r JOIN sessions s ON s.id = r.session_id "
      "JOIN users u ON u.id = s.user_id WHERE r.token_hash = ?",
      {sha256Hex(*token)});
  if (rows.empty()) return grantError(res, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  const Row& r = rows[0];
  std::string sid = *r.text(1);
  // Checked before the token itself: once a session has ended, all its tokens get this answer,
  // including those revoked along with it.
  if (r.integer(2)) return grantError(res, "session_not_found", "Invalid Refresh Token: Session Expired");
  if (r.integer(0)) {
    // A spent token used again: someone else may hold it, so the whole session ends.
    b.store.exec("UPDATE sessions SET revoked = 1 WHERE id = ?", {sid});
    b.store.exec("UPDATE refresh_tokens SET revoked = 1 WHERE session_id = ?", {sid});
    // This path refuses the request but must still commit, or the session would not end.
    tx.commit();
    b.log("refresh token used twice: session ended");
    return grantError(res, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  }
  // Each refresh token works once. The old one is spent and its successor stored in one
  // transaction, while the session id stays the same.
  b.store.exec("UPDATE refresh_tokens SET revoked = 1 WHERE token_hash = ?", {sha256Hex(*token)});
  std::string session = sessionReply(b, *r.text(3), *r.text(4), sid);
  tx.commit();
  reply(res, 200, session);
}

void token(Backend& b, const Req& req, Res& res) {
  std::string grant = req.get_param_value("grant_type");
  rapidjson::Document body;
  // The body is checked before the grant type, so a malformed body gives bad_json even with an
  // unknown grant.
  if (!bodyObject(req, res, body)) return;
  if (grant == "password") return passwordGrant(b, body, res);
  if (grant == "refresh_token") return refreshGrant(b, body, res);
  if (grant == "pkce")  // no sign-in flow here issues codes (Google sign-in is off)
    return authError(res, 404, "flow_state_not_found", "invalid flow state, no valid flow state found");
  authError(res, 400, "unsupported_grant_type", "unsupported grant_type");
}

// The member of a request, or a refusal reply.
bool member(Backend& b, const Req& req, Res& res, Member* m) {
  // memberOf only names the state; the replies are written here. Callers return at once on false.
  switch (memberOf(b, req, m)) {
    case TokenState::Ok: return true;
    case TokenState::Missing: authError(res, 401, "no_authorization", "This endpoint requires a Bearer token"); break;
    case TokenState::Expired: authError(res, 401, "bad_jwt", "invalid JWT: token is expired"); break;
    case TokenState::Invalid: authError(res, 401, "bad_jwt", "invalid JWT"); break;
  }
  return false;
}

void logout(Backend& b, const Req& req, Res& res) {
  Member m;
  if (!member(b, req, res, &m)) return;
  // Taken only after member(), which locks the store itself through memberOf.
  std::lock_guard<std::mutex> g(b.store.lock());
  Store::Tx tx(b.store);
  // memberOf accepts only sessions that are not revoked, so this also stops access tokens that
  // have not expired yet.
  b.store.exec("UPDATE sessions SET revoked = 1 WHERE id = ?", {m.sessionId});
  b.store.exec("UPDATE refresh_tokens SET revoked = 1 WHERE session_id = ?", {m.sessionId});
  tx.commit();
  res.status = 204;
}

// Resend and recover: a code for an address that has an account; the same answer either way.
void codeRequest(Backend& b, const Req& req, Res& res, const std::string& kind) {
  rapidjson::Document body;
  if (!bodyObject(req, res, body)) return;
  // Resend and recover share this handler, but only resend carries a type to check.
  if (kind == "signup" && json::str(body, "type") != "signup")
    return authError(res, 400, "validation_failed", "type must be signup");
  auto email = cleanEmail(json::get(body, "email"));
  if (!email) return authError(res, 400, "email_address_invalid", "Unable to validate email address: invalid format");
  std::lock_guard<std::mutex> g(b.store.lock());
  Store::Tx tx(b.store);
  auto rows = b.store.query("SELECT confirmed_at FROM users WHERE email = ?", {*email});
  // Recovery serves every existing account, while a sign-up code makes sense only as long as the
  // address is unconfirmed.
  bool wanted = !rows.empty() && (kind == "recovery" || !rows[0].text(0));
  if (wanted && !sendCode(b, kind, *email))
    return authError(res, 429, "over_email_send_rate_limit", "For security purposes, you can only request this after 60 seconds.");
  tx.commit();
  reply(res, 200, "{}");
}

// Spends a code and confirms the address; answers the user id, or none.
std::optional<std::string> confirmByCode(Backend& b, const std::string& kind, const std::string& email,
                                         const std::string& code) {
  auto rows = b.store.query("SELECT id FROM users WHERE email = ?", {email});
  // The order matters: takeCode spends or counts a code, so it is reached only when the account
  // exists.
  if (rows.empty() || !takeCode(b, kind, email, code)) return std::nullopt;
  // COALESCE keeps the first confirmation time. A recovery code confirms as well, since whoever
  // has it can read mail for the address.
  b.store.exec("UPDATE users SET confirmed_at = COALESCE(confirmed_at, ?) WHERE id = ?", {b.now(), *rows[0].text(0)});
  return rows[0].text(0);
}

void verify(Backend& b, const Req& req, Res& res) {
  rapidjson::Document body;
  if (!bodyObject(req, res, body)) return;
  auto type = json::str(body, "type");
  auto email = cleanEmail(json::get(body, "email"));
  auto code = json::str(body, "token");
  // Codes have six digits; the limit of 20 just turns away long input before it is hashed.
  if (!type || (*type != "signup" && *type != "recovery") || !email || !code || code->size() > 20)
    return authError(res, 400, "validation_failed", "type, email and token are required");
  std::lock_guard<std::mutex> g(b.store.lock());
  Store::Tx tx(b.store);
  auto id = confirmByCode(b, *type, *email, *code);
  if (!id) {
    tx.commit();  // the wrong try is counted
    return authError(res, 403, "otp_expired", "Token has expired or is invalid");
  }
  // A recovery code signs the member in as well, and this session is what updateUser needs to set
  // the new password.
  std::string session = issueSession(b, *id, *email);
  tx.commit();
  reply(res, 200, session);
}

// The link written to the log beside a sign-up code.
void verifyLink(Backend& b, const Req& req, Res& res) {
  std::string raw = req.get_param_value("email");
  // cleanEmail expects a JSON value, so the query text is wrapped in one. This form of SetString
  // keeps a pointer and no copy, so raw must outlive v.
  rapidjson::Value v;
  v.SetString(raw.c_str(), static_cast<rapidjson::SizeType>(raw.size()));
  auto email = cleanEmail(&v);
  std::string code = req.get_param_value("token");
  bool ok = false;
  if (email && req.get_param_value("type") == "signup" && code.size() <= 20) {
    std::lock_guard<std::mutex> g(b.store.lock());
    Store::Tx tx(b.store);
    ok = confirmByCode(b, "signup", *email, code).has_value();
    // Commits on success and on failure alike, so a wrong try through the link counts too.
    tx.commit();
  }
  // The link only confirms the address. It gives out no session; the page asks the reader to sign
  // in.
  res.status = ok ? 200 : 403;
  res.set_content(ok ? "<!doctype html><meta charset=\"utf-8\"><p>이메일을 확인했습니다 — 티브라에서 로그인하세요.</p>"
                     : "<!doctype html><meta charset=\"utf-8\"><p>코드가 맞지 않거나 시간이 지났습니다.</p>",
                  "text/html; charset=utf-8");
}

void updateUser(Backend& b, const Req& req, Res& res) {
  Member m;
  if (!member(b, req, res, &m)) return;
  rapidjson::Document body;
  if (!bodyObject(req, res, body)) return;
  std::string password;
  if (!passwordOk(body, res, &password)) return;
  // The old hash is copied out under the lock, and both password operations below run after it is
  // released.
  std::string old;
  {
    std::lock_guard<std::mutex> g(b.store.lock());
    auto rows = b.store.query("SELECT pw_hash FROM users WHERE id = ?", {m.id});
    if (rows.empty()) return authError(res, 404, "user_not_found", "User not found");
    old = *rows[0].text(0);
  }
  // The stored hash cannot be compared with a new one directly, so the new password is checked as
  // if it were a login attempt.
  if (checkPassword(old, password))
    return authError(res, 422, "same_password", "New password should be different from the old password.");
  std::string hash = hashPassword(password);
  std::lock_guard<std::mutex> g(b.store.lock());
  Store::Tx tx(b.store);
  b.store.exec("UPDATE users SET pw_hash = ? WHERE id = ?", {hash, m.id});
  // Read inside the transaction, so the reply describes the state being committed.
  std::string user = userJson(b, m.id);
  tx.commit();
  reply(res, 200, user);
}

}  // namespace

void addAuthRoutes(httplib::Server& s, Backend& b) {
  s.Post("/auth/v1/signup", [&b](const Req& q, Res& r) { signup(b, q, r); });
  s.Post("/auth/v1/token", [&b](const Req& q, Res& r) { token(b, q, r); });
  s.Post("/auth/v1/logout", [&b](const Req& q, Res& r) { logout(b, q, r); });
  s.Post("/auth/v1/resend", [&b](const Req& q, Res& r) { codeRequest(b, q, r, "signup"); });
  s.Post("/auth/v1/recover", [&b](const Req& q, Res& r) { codeRequest(b, q, r, "recovery"); });
  s.Post("/auth/v1/verify", [&b](const Req& q, Res& r) { verify(b, q, r); });
  // The same path as the POST above, but opened in a browser. setUpServer lets exactly this GET
  // through without the public key.
  s.Get("/auth/v1/verify", [&b](const Req& q, Res& r) { verifyLink(b, q, r); });
  s.Put("/auth/v1/user", [&b](const Req& q, Res& r) { updateUser(b, q, r); });
}

}  // namespace tivra::backend
