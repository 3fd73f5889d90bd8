// Account error codes, their texts and the mapping of every error reply.
#include "account/errors.h"

#include <gtest/gtest.h>

#include "account/reply_error.h"

using namespace tivra::account;

// Pins down the account error table and the way a failed reply becomes an AccountError. The first
// test checks that every listed code has a text and how a detail is added to the message. The
// second feeds pairs of status and body to errorFromResponse and compares the code, the detail and
// the stored status. Together the cases fix which sign wins when a reply carries several.
TEST(AccountErrors, TableAndMessages) {
  // The exact count makes any added or removed code fail here until the number is updated; the
  // loop then requires a text for each code.
  EXPECT_EQ(errorCodes().size(), 37u);
  for (auto c : errorCodes()) EXPECT_TRUE(errorText(c)) << c;
  EXPECT_EQ(*errorText("network"), "서버에 연결하지 못했습니다. 인터넷 연결을 확인하세요.");
  EXPECT_FALSE(errorText("nope"));
  // A detail follows the general text in brackets, while a code without one gives its text alone.
  EXPECT_EQ(accountError("unknown", "세션 응답").message(), "문제가 생겼습니다. 잠시 뒤에 다시 시도해 주세요. (세션 응답)");
  EXPECT_EQ(accountError("banned").message(), "이용이 정지된 계정입니다.");
  EXPECT_EQ(AccountError::name, "AccountError");
}

TEST(AccountErrors, FromResponse) {
  // An empty detail is an expectation too: the comparison below fails if the mapping adds a detail
  // where none is listed.
  struct Case {
    int status;
    std::string body, code;
    std::optional<std::string> detail;
  };
  // These replies have no code of their own, so they map to "unknown" and the detail carries the
  // advice for the user.
  const std::string notAuthorized =
      "지금은 이 주소로 메일을 보낼 수 없습니다. 운영자에게 비밀번호 초기화를 부탁하세요";
  // A LOUNGE: marker is found anywhere in the message, and an unlisted name after it becomes the
  // detail. Phrases match in any letter case. Statuses 502 to 504 give "network" in these cases,
  // but a 500 with a known phrase still follows the phrase. Otherwise the detail joins the status
  // and the codes found, as in "500 XX000 boom", and status 0 with an empty body leaves no detail.
  Case cases[] = {
      {400, R"({"code":"P0001","message":"LOUNGE:banned"})", "banned", std::nullopt},
      {400, R"({"message":"x LOUNGE:no_such_code y"})", "unknown", "no_such_code"},
      {400, "LOUNGE:not_admin", "not_admin", std::nullopt},  // the raw body when no text field exists
      {403, R"({"code":"42501","message":"permission denied"})", "not_verified", std::nullopt},
      {400, R"({"message":"new row violates Row-Level Security policy"})", "not_verified", std::nullopt},
      {429, R"({"msg":"slow"})", "rate_limited", std::nullopt},
      {400, R"({"error_code":"over_email_send_rate_limit"})", "rate_limited", std::nullopt},
      {400, R"({"error_code":"invalid_credentials","msg":"Invalid login credentials"})", "auth_invalid", std::nullopt},
      {400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})", "auth_invalid", std::nullopt},
      {400, R"({"msg":"INVALID LOGIN CREDENTIALS"})", "auth_invalid", std::nullopt},
      {422, R"({"code":422,"error_code":"user_already_exists","msg":"User already registered"})", "email_taken", std::nullopt},
      {422, R"({"msg":"A user with this email address has already been registered"})", "email_taken", std::nullopt},
      {422, R"({"error_code":"same_password"})", "unknown", std::string(kSamePassword)},
      {422, R"({"msg":"New password should be different from the old password."})", "unknown", std::string(kSamePassword)},
      {422, R"({"error_code":"weak_password"})", "weak_password", std::nullopt},
      {422, R"({"msg":"Password should be at least 8 characters."})", "weak_password", std::nullopt},
      {403, R"({"error_code":"otp_expired","msg":"Token has expired or is invalid"})", "code_invalid", std::nullopt},
      {400, R"({"error_code":"email_address_invalid"})", "auth_invalid", std::nullopt},
      {400, R"({"error_code":"email_not_confirmed","msg":"Email not confirmed"})", "email_unconfirmed", std::nullopt},
      {400, R"({"error_code":"email_address_not_authorized"})", "unknown", notAuthorized},
      {500, R"({"msg":"Email address not authorized"})", "unknown", notAuthorized},
      {502, "<html>bad gateway</html>", "network", std::nullopt},
      {503, "", "network", std::nullopt},
      {504, "[]", "network", std::nullopt},
      {500, R"({"code":"XX000","error_code":"boom"})", "unknown", "500 XX000 boom"},
      {404, "[1,2]", "unknown", "404"},
      {0, "", "unknown", std::nullopt},
  };
  for (auto& c : cases) {
    AccountError e = errorFromResponse(c.status, c.body);
    EXPECT_EQ(e.code, c.code) << c.body;
    EXPECT_EQ(e.detail, c.detail) << c.body;
    EXPECT_EQ(e.status, c.status);
    // Holds for every case, even the one with status 0 and no body.
    EXPECT_TRUE(e.fromReply);
  }
  EXPECT_EQ(errorFromResponse(404, R"({"code":"PGRST202"})").pgCode, "PGRST202");
  EXPECT_FALSE(errorFromResponse(400, R"({"code":422})").pgCode);  // only a text is a REST code
  // The unlisted marker name reaches the user as the bracketed detail after the general text.
  EXPECT_EQ(errorFromResponse(400, R"({"message":"LOUNGE:zzz"})").message(),
            "문제가 생겼습니다. 잠시 뒤에 다시 시도해 주세요. (zzz)");
}
