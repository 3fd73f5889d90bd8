// Sign-in values that come back in the page's address (a confirmation link, a provider's return)
// and the marker of a sign-in flow this browser started.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/env/env.h"

namespace tivra::account {

struct AuthReturn {
  std::string kind;  // session, code, error, ignore
  std::string accessToken, refreshToken, code;
  std::optional<std::string> expiresIn;
};

// readAuthReturn: the return a query (with "?") and a fragment (with "#") carry, or none.
std::optional<AuthReturn> readAuthReturn(std::string_view search, std::string_view hash);
// cleanAuthUrl: the path and query without the return's parameters, and without a sign-in fragment.
std::string cleanAuthUrl(std::string_view pathname, std::string_view search, std::string_view hash);

// The marker that this browser started a sign-up, recovery or sign-in whose link may come back:
// only such a return is adopted without asking.
inline constexpr std::string_view kAuthPendingKey = "tivra.auth.pending.v1";
inline constexpr double kAuthPendingMs = 7 * 24 * 3'600'000.0;
void markAuthPending(Storage& store, double nowMs);
// Whether a marker younger than a week is stored; the marker stays until a return is adopted.
bool authPending(Storage& store, double nowMs);
void clearAuthPending(Storage& store);

}  // namespace tivra::account
