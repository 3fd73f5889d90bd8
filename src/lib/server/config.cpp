// Key kinds, configuration problems and the gate.
#include "lib/server/config.h"

#include "lib/data/json.h"
#include "lib/server/token.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"

namespace tivra {

// Tells a key's kind by its prefix, or else by the role claim in its token, and judges the
// settings by that kind. configProblem reports nothing when both values are empty, so configured
// tests that case first; otherwise a build without a backend would count as usable.
std::string keyKind(std::string_view key) {
  std::string k = jsTrim(key);
  if (k.starts_with(kPublishablePrefix)) return "publishable";
  if (k.starts_with(kSecretPrefix)) return "secret";
  rapidjson::Document claims;
  if (!tokenClaims(k, claims)) return "unknown";
  auto role = json::str(claims, "role");
  if (role == "anon") return "anon";
  if (role == "service_role") return "service_role";
  return "unknown";
}

std::optional<std::string> configProblem(const ServerConfig& cfg) {
  static const JsRegex https = JsRegex::literal(R"(^https:\/\/[^\s/])", "i");
  // The host must be followed by a port, a slash or the end, so a longer name that merely begins
  // with localhost does not pass.
  static const JsRegex loopback = JsRegex::literal(R"(^http:\/\/(localhost|127\.0\.0\.1)(:\d+)?(\/|$))", "i");
  std::string url = jsTrim(cfg.url), key = jsTrim(cfg.anonKey);
  if (url.empty() && key.empty()) return std::nullopt;
  if (url.empty() || key.empty()) return "url 과 anonKey 를 둘 다 넣어야 합니다";
  if (!https.test(url) && !loopback.test(url)) return "url 은 https:// 로 시작해야 합니다";
  std::string kind = keyKind(key);
  if (kind == "service_role" || kind == "secret")
    return "service_role(비밀) 키가 들어 있습니다. 앱에는 anon(공개) 키만 넣으세요";
  if (kind == "unknown")
    return "anonKey 가 anon(공개) 키처럼 보이지 않습니다 (Supabase 대시보드 → Project Settings → API 의 anon public 키)";
  return std::nullopt;
}

std::string gateWarning(std::string_view problem) {
  return "[서버 설정] " + std::string(problem) + " — 오류 신고 · 사용량은 보내지 않습니다.";
}

bool ServerGate::configured(const ServerConfig& cfg) {
  if (jsTrim(cfg.url).empty() && jsTrim(cfg.anonKey).empty()) return false;
  auto problem = configProblem(cfg);
  if (!problem) return true;
  // The problem is remembered before warn_ is tested, so it counts as told even when no warning
  // function was given.
  if (warned_.insert(*problem).second && warn_) warn_(gateWarning(*problem));
  return false;
}

}  // namespace tivra
