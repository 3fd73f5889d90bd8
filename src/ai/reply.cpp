// Reading the ask function's replies and the allowance procedures' replies.
#include "ai/reply.h"

#include <algorithm>
#include <cmath>

#include "ai/texts.h"
#include "lib/data/json.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"

namespace tivra::ai {
namespace {

// A finite number rounded down and raised to at least 0; anything else absent.
std::optional<int> count(const rapidjson::Value* v) {
  auto n = json::num(v);
  if (!n) return std::nullopt;
  double f = std::max(0.0, std::floor(*n));
  // Capped before the cast, since converting a double outside int's range is undefined behaviour.
  // 4.9 gives 4 and -2 gives 0.
  return static_cast<int>(std::min(f, 2147483647.0));
}

// A limit above kAiDaily is discarded, not lowered as parseQuotaV3 does: 8 gives none, 4 gives 4.
std::optional<int> validLimit(const rapidjson::Value* reply) {
  auto l = count(json::get(reply, "limit"));
  if (l && *l <= kAiDaily) return l;
  return std::nullopt;
}

AskResult kind(std::string k) {
  AskResult r;
  r.kind = std::move(k);
  return r;
}

// Expects a reply already found to be ok with a non-blank answer. Each other field is checked by
// itself, and a bad one is dropped or replaced by a default without losing the answer.
AskResult answerOf(const rapidjson::Value& reply, std::string answer, std::string_view modeSent) {
  static const JsRegex nameForm = JsRegex::literal(R"(^[A-Za-z][A-Za-z0-9 .\-]{1,23}$)");
  static const JsRegex sourceId = JsRegex::literal(R"(^S\d+$)");
  static const JsRegex lineKey = JsRegex::literal(R"(^\d{1,4}$)");
  AskResult r = kind("answer");
  auto mode = json::str(reply, "mode");
  // The reply's own mode wins if it is a known one, and it decides below whether quotes are read.
  r.mode = (mode == "card" || mode == "free") ? *mode : std::string(modeSent);
  r.answer = std::move(answer);
  r.noEvidence = json::isTrue(reply, "noEvidence");
  const auto* model = json::get(reply, "model");
  const auto* name = json::get(reply, "modelName");
  // An answer without evidence names no model. Otherwise either field is enough, and an unknown
  // role counts as "main".
  if (!r.noEvidence && (model || name)) {
    auto role = json::str(model);
    r.model = (role == "main" || role == "lite" || role == "fallback") ? *role : "main";
    std::string given = jsTrim(json::str(name).value_or(""));
    // A given name must start with a Latin letter and have 2 to 24 permitted characters; otherwise
    // the role's display name is used.
    r.modelName = nameForm.test(given) ? given : std::string(modelName(*r.model));
  }
  for (const auto& s : json::strList(reply, "sources"))
    if (sourceId.test(s)) r.sources.push_back(s);
  r.remaining = count(json::get(reply, "remaining")).value_or(0);
  r.limit = validLimit(&reply);
  const auto* quotes = json::get(reply, "quotes");
  // Keys must be one to four digits and values strings, so "12" is kept and "12345" is dropped. If
  // nothing survives, quotes stays absent instead of becoming an empty map.
  if (r.mode == "card" && quotes && quotes->IsObject()) {
    std::map<std::string, std::string> kept;
    for (const auto& m : quotes->GetObject()) {
      std::string key(m.name.GetString(), m.name.GetStringLength());
      if (lineKey.test(key) && m.value.IsString()) kept[key] = std::string(m.value.GetString(), m.value.GetStringLength());
    }
    if (!kept.empty()) r.quotes = std::move(kept);
  }
  return r;
}

}  // namespace

// A body that is not an object is treated as no body, so the error is empty and the status alone
// decides.
AskResult toAskResult(int status, const rapidjson::Value* json, std::string_view mode) {
  const rapidjson::Value* reply = json && json->IsObject() ? json : nullptr;
  std::string error = json::str(json::get(reply, "error")).value_or("");
  if (status == 200) {
    if (!reply) return kind("upstream");
    auto answer = json::str(*reply, "answer");
    // Status 200 is not enough: an answer needs ok true and visible text, and a withheld one needs
    // an explicit ok false with blocked true. Other 200 replies become "upstream".
    if (json::isTrue(*reply, "ok") && answer && !jsTrim(*answer).empty()) return answerOf(*reply, *answer, mode);
    const auto* ok = json::get(*reply, "ok");
    if (ok && ok->IsBool() && !ok->GetBool() && json::isTrue(*reply, "blocked")) {
      AskResult r = kind("blocked");
      auto k = json::str(*reply, "kind");
      // The reply's kind decides when it is "dose" or "number". Otherwise the mode sent does: a
      // missing kind gives "dose" for a free question and "number" for a card one.
      r.reason = (k == "dose" || (k != "number" && mode == "free")) ? "dose" : "number";
      r.message = r.reason == "dose" ? aiText("dose") : std::string(kBlockedText);
      r.remaining = count(json::get(*reply, "remaining")).value_or(0);
      r.limit = validLimit(reply);
      return r;
    }
    return kind("upstream");
  }
  if (status == 401) return kind("auth");
  if (status == 403) {
    if (error == "email_unconfirmed" || error == "banned") return kind(error);
    return kind("forbidden");
  }
  if (status == 429) {
    // Remaining is set to 0 whatever the reply says, and an unknown scope is taken as the
    // account's own limit.
    AskResult r = kind("quota");
    auto scope = json::str(json::get(reply, "scope"));
    r.scope = (scope == "device" || scope == "attempts") ? *scope : "user";
    r.remaining = 0;
    r.limit = validLimit(reply);
    return r;
  }
  if (status == 400) {
    if (error == "pii" || error == "too_long") return kind(error);
    return kind("bad_request");
  }
  // Only this error makes a 503 a monthly cap; other 503 replies fall through to "upstream".
  if (status == 503 && error == "month_cap") {
    AskResult r = kind("month_cap");
    r.message = aiText("monthCap");
    return r;
  }
  return kind("upstream");
}

std::optional<AiQuota> parseQuotaV3(const rapidjson::Value* reply) {
  if (!reply || !reply->IsObject()) return std::nullopt;
  auto limit = count(json::get(reply, "limit"));
  auto remaining = count(json::get(reply, "remaining"));
  if (!limit || !remaining) return std::nullopt;
  AiQuota q;
  q.limit = std::min(*limit, kAiDaily);
  // Uses the limit just lowered, so the order matters: limit 8 and remaining 7 become 5 and 5.
  q.remaining = std::min(*remaining, q.limit);
  q.used = count(json::get(reply, "used"));
  q.newAccount = json::isTrue(*reply, "new_account");
  const auto* confirmed = json::get(reply, "confirmed");
  // Missing means confirmed; only an explicit false blocks. The new_account and banned flags work
  // the other way and need an explicit true.
  q.confirmed = !(confirmed && confirmed->IsBool() && !confirmed->GetBool());
  q.banned = json::isTrue(*reply, "banned");
  q.deviceRemaining = count(json::get(reply, "device_remaining"));
  q.firstMain = json::str(*reply, "first_model") == "main";
  q.v3 = true;
  return q;
}

AiQuota legacyQuota(double n) {
  AiQuota q;
  // NaN and infinities become 0 first, because NaN would pass through clamp and make the cast
  // undefined. 3.7 gives 3 and 9 gives 5.
  double f = std::isfinite(n) ? std::floor(n) : 0;
  q.remaining = static_cast<int>(std::clamp(f, 0.0, 5.0));
  q.limit = 5;
  return q;
}

bool deviceCapped(const AiQuota& q) {
  // An unknown device count or unknown use gives false. With limit 5, used 2 and 0 left on the
  // device the result is true; with used 5 the account itself is spent, so it is false.
  return q.deviceRemaining == 0 && q.used && q.limit - *q.used > 0;
}

}  // namespace tivra::ai
