// Replies of the backend's `ask` function and allowance procedures, read into result values.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "ai/limits.h"

namespace tivra::ai {

struct AiQuota {
  int remaining = 0;
  int limit = kAiDaily;
  std::optional<int> used;
  bool newAccount = false;
  bool confirmed = true;
  bool banned = false;
  std::optional<int> deviceRemaining;
  bool firstMain = false;
  bool v3 = false;
  bool operator==(const AiQuota&) const = default;
};

struct QuotaResult {
  std::string kind;  // "ok", "auth" or "network"
  std::optional<AiQuota> quota;
};

struct AskResult {
  std::string kind;  // answer, blocked, quota, month_cap, auth, email_unconfirmed, banned, forbidden,
                     // pii, too_long, bad_request, network, upstream
  std::string mode;  // answer: "card" or "free"
  std::string answer;
  std::vector<std::string> sources;
  std::optional<std::string> model;
  std::string modelName;
  bool noEvidence = false;
  int remaining = 0;
  std::optional<int> limit;
  std::optional<std::map<std::string, std::string>> quotes;
  std::string reason;   // blocked: "dose" or "number"
  std::string message;  // blocked, month_cap
  std::string scope;    // quota: "user", "device" or "attempts"
};

// toAskResult: a reply (status and parsed body, or null) to a result, for the mode sent.
AskResult toAskResult(int status, const rapidjson::Value* json, std::string_view mode);
// parseQuotaV3: the allowance from `ai_quota_v3`, or none when its shape is wrong.
std::optional<AiQuota> parseQuotaV3(const rapidjson::Value* reply);
// legacyQuota: the allowance from the older single number.
AiQuota legacyQuota(double n);
// deviceCapped: the device has 0 left while the account still has questions.
bool deviceCapped(const AiQuota& quota);

}  // namespace tivra::ai
