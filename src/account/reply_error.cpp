// Error replies of the auth, REST, function and storage interfaces to account error codes.
#include "account/reply_error.h"

#include <string>
#include <vector>

#include "lib/data/json.h"
#include "lib/text/regex.h"

namespace tivra::account {
namespace {

// Turns a backend error reply into one account error by an ordered run of tests where the first
// match wins. The body is read as JSON into a database code, an auth code and one joined message;
// without such texts the raw body is searched. The marker is tried first, then codes and wording,
// then gateway statuses. What matches none of them becomes `unknown` with the status and codes as
// its detail.
bool contains(const std::string& hay, std::string_view needle) { return hay.find(needle) != std::string::npos; }

}  // namespace

AccountError errorFromResponse(int status, std::string_view bodyText) {
  static const JsRegex marker = JsRegex::literal("LOUNGE:([a-z_]+)");
  static const JsRegex rls = JsRegex::literal("row-level security", "i");
  static const JsRegex invalidLogin = JsRegex::literal("invalid login credentials", "i");
  static const JsRegex registered = JsRegex::literal("already (been )?registered", "i");
  static const JsRegex samePassword = JsRegex::literal("should be different from the old password", "i");
  static const JsRegex passwordShould = JsRegex::literal("password should", "i");
  static const JsRegex tokenBad = JsRegex::literal("token has expired|invalid token", "i");
  static const JsRegex notAuthorized = JsRegex::literal("address not authorized|not authorized to (receive|send)", "i");

  rapidjson::Document doc;
  bool isObject = json::parse(bodyText, doc) && doc.IsObject();
  // Takes the place of a body that is not a JSON object, so the lookups below simply find nothing.
  rapidjson::Value empty(rapidjson::kObjectType);
  const rapidjson::Value& body = isObject ? static_cast<const rapidjson::Value&>(doc) : empty;

  std::optional<std::string> pg = json::str(body, "code");
  std::string authCode = json::str(body, "error_code").value_or(json::str(body, "error").value_or(""));
  std::string msg;
  bool anyText = false;
  // Joins the texts so that a phrase in any of these fields is found: {"message":"a","hint":"b"}
  // gives "a b".
  for (const char* k : {"message", "msg", "error_description", "error", "details", "hint"})
    if (auto t = json::str(body, k)) {
      if (anyText) msg += ' ';
      msg += *t;
      anyText = true;
    }
  if (!anyText) msg = std::string(bodyText);

  auto make = [&](std::string code, std::optional<std::string> detail = std::nullopt) {
    return supaError(std::move(code), status, std::move(detail), pg);
  };

  // Tested before the status, so a marked refusal sent with status 429 keeps its own code. A code
  // that errorText does not know is kept as the detail of `unknown`.
  if (auto m = marker.exec(msg)) {
    std::string code = m->u8(1);
    if (errorText(code)) return make(code);
    return make("unknown", code);
  }
  if (pg == "42501" || rls.test(msg)) return make("not_verified");
  if (status == 429 || contains(authCode, "rate_limit")) return make("rate_limited");
  if (authCode == "invalid_credentials" || authCode == "invalid_grant" || invalidLogin.test(msg))
    return make("auth_invalid");
  if (authCode == "user_already_exists" || authCode == "email_exists" || registered.test(msg))
    return make("email_taken");
  // Must stay above the weak-password test: "New password should be different from the old
  // password" also contains "password should" and would end up as weak_password.
  if (authCode == "same_password" || samePassword.test(msg)) return make("unknown", std::string(kSamePassword));
  if (authCode == "weak_password" || passwordShould.test(msg)) return make("weak_password");
  if (authCode == "otp_expired" || tokenBad.test(msg)) return make("code_invalid");
  if (authCode == "email_address_invalid") return make("auth_invalid");
  if (authCode == "email_not_confirmed") return make("email_unconfirmed");
  if (authCode == "email_address_not_authorized" || notAuthorized.test(msg))
    return make("unknown", "지금은 이 주소로 메일을 보낼 수 없습니다. 운영자에게 비밀번호 초기화를 부탁하세요");
  // Gateway failures count as `network`, which lets Supa::accessToken go on with a token that has
  // not expired yet.
  if (status == 502 || status == 503 || status == 504) return make("network");
  std::vector<std::string> parts;
  // Status 409 with code "23505" gives the detail "409 23505"; a status of 0 and empty codes are
  // left out.
  if (status != 0) parts.push_back(std::to_string(status));
  if (pg && !pg->empty()) parts.push_back(*pg);
  if (!authCode.empty()) parts.push_back(authCode);
  if (parts.empty()) return make("unknown");
  std::string detail = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) detail += " " + parts[i];
  return make("unknown", detail);
}

}  // namespace tivra::account
