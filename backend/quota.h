// The AI allowance: per member and per device each Korean day, the member's attempts, and the
// service's monthly cap. Called with the database lock held.
#pragma once
#include <optional>
#include <string>

#include "backend.h"

namespace tivra::backend {

inline constexpr int kDaily = 5;          // questions a Korean day per member
inline constexpr int kNewDaily = 3;       // during the first 24 hours after sign-up
inline constexpr int kDeviceDaily = 5;    // questions a Korean day per device, whoever asks
inline constexpr int kAttemptsDaily = 15; // requests a Korean day per member that reach the allowance

struct Allowance {
  int limit = kDaily, used = 0, remaining = kDaily, attempts = 0;
  bool newAccount = false, confirmed = false, banned = false;
  std::optional<int> deviceUsed, deviceRemaining;
  bool monthFull = false;
};

// Today's allowance of a member (and of a device when given).
Allowance allowance(Backend& b, const std::string& userId, const std::optional<std::string>& device);
// One request that reached the allowance; inside the caller's transaction.
void countAttempt(Backend& b, const std::string& userId);
// One answered question of the member and the device; inside the caller's transaction.
void countQuestion(Backend& b, const std::string& userId, const std::optional<std::string>& device);
// The allowance as the page reads it from `ai_quota_v3`.
std::string allowanceJson(const Allowance& a);

}  // namespace tivra::backend
