// The account service over the backend client: the member record, sign-in and sign-up with the checks
// made before sending, password recovery by a mailed code, sign-out, account deletion, the allowance
// and the operator's member list.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "account/admin.h"
#include "account/supa.h"

namespace tivra::account {

inline constexpr size_t kMinPassword = 8;
inline constexpr const char* kEmailPattern = "^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$";
inline constexpr const char* kLicenseBucket = "licenses";

// The signed-in member.
struct Me {
  std::string id, email;
  std::optional<std::string> nickname, verifiedAt, requestedAt, rejectReason, specialty;
  std::string status = "new";  // new, pending, verified, rejected, banned
  bool isAdmin = false;
  bool operator==(const Me&) const = default;
};

// toMe: a member row (null: none) and the session's address.
Me toMe(const rapidjson::Value* row, const std::string& email);
// The address passes the EMAIL test.
bool validEmail(std::string_view email);

class AccountService {
 public:
  // redirectTo: the address confirmation links return to.
  AccountService(Supa& supa, std::function<std::string()> redirectTo) : supa_(supa), redirectTo_(std::move(redirectTo)) {}

  bool hasSession() const { return supa_.hasSession(); }
  void me(Then<Me> then);
  // None without a session or when it ended; other failures are raised (the session stays).
  void restore(Then<std::optional<Me>> then);
  void signIn(const std::string& email, const std::string& password, Then<Me> then);
  void signUp(const std::string& email, const std::string& password, Then<Me> then);
  void resendSignup(const std::string& email, Then<Nothing> then);
  void sendRecovery(const std::string& email, Then<Nothing> then);
  void resetPassword(const std::string& email, const std::string& code, const std::string& newPassword, Then<Me> then);
  void adminMembers(Then<AdminMembers> then);
  // The number left today, or none on any failure.
  void quota(std::function<void(std::optional<int>)> then);
  void signOut(Then<Nothing> then);
  void deleteAccount(Then<Nothing> then);

 private:
  Supa& supa_;
  std::function<std::string()> redirectTo_;
};

}  // namespace tivra::account
