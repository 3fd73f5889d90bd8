// account/: the backend client, its session and the account error codes.
// The account error codes with their Korean texts, and the error every account operation fails with.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::account {

// The text of an error code; none for a code the table lacks.
std::optional<std::string_view> errorText(std::string_view code);
// Every code of the table, in its order (37).
std::vector<std::string_view> errorCodes();

// The detail given with `unknown` when a new password equals the old one.
inline constexpr std::string_view kSamePassword = "지금 비밀번호와 다른 비밀번호로 정해 주세요";

// An account failure: a code of the table and an optional detail. Made from a server reply it is a
// SupaError and also carries the HTTP status (0 when no reply arrived) and the REST error code.
struct AccountError {
  std::string code;
  std::optional<std::string> detail;
  bool fromReply = false;  // a SupaError
  int status = 0;
  std::optional<std::string> pgCode;

  // "AccountError" (a SupaError keeps that name too).
  static constexpr std::string_view name = "AccountError";
  // The code's text, then " (" detail ")" when a detail is given.
  std::string message() const;
};

AccountError accountError(std::string code, std::optional<std::string> detail = std::nullopt);
AccountError supaError(std::string code, int status, std::optional<std::string> detail = std::nullopt,
                       std::optional<std::string> pgCode = std::nullopt);

}  // namespace tivra::account
