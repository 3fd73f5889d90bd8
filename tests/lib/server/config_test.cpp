// The backend settings: key kinds, the configuration table in its order, and the gate's warnings.
#include "lib/server/config.h"

#include <gtest/gtest.h>

#include "../../account/scripted_net.h"
#include "lib/server/token.h"
#include "lib/server/url.h"

using namespace tivra;
using tivra::testing::token;

namespace {
// The two keys share the issuer and ref claims, and the role claim tells them apart. A case that
// expects a different kind for kAnon and kService therefore depends on the role being read from
// the payload.
const std::string kAnon = token(R"({"iss":"supabase","ref":"abc","role":"anon","iat":1,"exp":2})");
const std::string kService = token(R"({"iss":"supabase","ref":"abc","role":"service_role"})");
}  // namespace

TEST(ServerConfig, KeyKinds) {
  // Keys with an sb_ prefix are classified by that prefix, the rest by the role claim of a
  // three-part token. Surrounding spaces and line breaks are dropped first. A wrong number of
  // parts, a payload that is not a JSON object, or another role such as authenticated gives
  // unknown.
  struct { std::string key, kind; } cases[] = {
      {"sb_publishable_abc123", "publishable"}, {"  sb_secret_abc  ", "secret"}, {kAnon, "anon"},
      {" " + kAnon + "\n", "anon"}, {kService, "service_role"}, {token(R"({"role":"authenticated"})"), "unknown"},
      {token("[1,2]"), "unknown"}, {"abc.def", "unknown"}, {"a.b.c.d", "unknown"}, {"x.%%%.y", "unknown"},
      {"", "unknown"}, {token("not json"), "unknown"},
  };
  for (auto& c : cases) EXPECT_EQ(keyKind(c.key), c.kind) << c.key;
}

TEST(ServerConfig, ProblemsInOrder) {
  const char* both = "url 과 anonKey 를 둘 다 넣어야 합니다";
  const char* https = "url 은 https:// 로 시작해야 합니다";
  const char* secret = "service_role(비밀) 키가 들어 있습니다. 앱에는 anon(공개) 키만 넣으세요";
  const char* unknown =
      "anonKey 가 anon(공개) 키처럼 보이지 않습니다 (Supabase 대시보드 → Project Settings → API 의 anon public 키)";
  struct { std::string url, key; std::optional<std::string> problem; } cases[] = {
      {"", "", std::nullopt},
      {"  ", " ", std::nullopt},
      {"https://x.supabase.co", "", both},
      {"", kAnon, both},
      {"https://x.supabase.co", kAnon, std::nullopt},
      {"HTTPS://X.supabase.co", kAnon, std::nullopt},
      {"https://x.supabase.co", "sb_publishable_k", std::nullopt},
      {"http://localhost", kAnon, std::nullopt},
      {"http://localhost:54321", kAnon, std::nullopt},
      {"http://127.0.0.1:8080/", kAnon, std::nullopt},
      {"http://127.0.0.1", kAnon, std::nullopt},
      {"HTTP://LOCALHOST:1/x", kAnon, std::nullopt},
      {"http://example.com", kAnon, https},
      {"http://localhost.evil.com", kAnon, https},
      {"http://127.0.0.1.nip.io", kAnon, https},
      {"http://127.0.0.1:80x", kAnon, https},
      {"https://", kAnon, https},
      {"https:///path", kAnon, https},
      {"https:// x", kAnon, https},
      {"ftp://x", kService, https},  // the address is checked before the key
      {"https://x.supabase.co", kService, secret},
      {"https://x.supabase.co", "sb_secret_zzz", secret},
      {"https://x.supabase.co", "plain-key", unknown},
  };
  for (auto& c : cases) EXPECT_EQ(configProblem({c.url, c.key}), c.problem) << c.url << " / " << c.key;
}

TEST(ServerConfig, GateWarnsOncePerProblem) {
  std::vector<std::string> warned;
  ServerGate gate([&](const std::string& w) { warned.push_back(w); });
  EXPECT_FALSE(gate.configured({"", ""}));
  EXPECT_TRUE(warned.empty());  // a preview build is no problem
  // The same half-filled config is asked three times, so a gate that warned on each call would
  // leave three entries instead of one.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(gate.configured({"https://x.supabase.co", ""}));
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0], "[서버 설정] url 과 anonKey 를 둘 다 넣어야 합니다 — 오류 신고 · 사용량은 보내지 않습니다.");
  EXPECT_FALSE(gate.configured({"https://x.supabase.co", kService}));  // a service key sends nothing at all
  // The service key is a different problem from the missing key, so it adds a second warning; a
  // gate that warned once in its whole life would stop at one.
  EXPECT_EQ(warned.size(), 2u);
  EXPECT_TRUE(gate.configured({"https://x.supabase.co", kAnon}));
  EXPECT_EQ(warned.size(), 2u);
}

TEST(ServerToken, Base64UrlAndClaims) {
  EXPECT_EQ(base64UrlDecode("aGk"), "hi");
  // The URL alphabet uses - and _ for 62 and 63. With 8 as 60, the 18 bits split into the bytes fb
  // and ff with two spare bits, and no padding is needed.
  EXPECT_EQ(base64UrlDecode("-_8"), std::string("\xfb\xff", 2));
  EXPECT_EQ(base64UrlDecode(""), "");
  EXPECT_FALSE(base64UrlDecode("a"));  // one character cannot be base64
  EXPECT_FALSE(base64UrlDecode("aG=k"));
  rapidjson::Document claims;
  EXPECT_TRUE(tokenClaims(token(R"({"sub":"u","exp":5})"), claims));
  EXPECT_EQ(claims["sub"].GetString(), std::string("u"));
  EXPECT_FALSE(tokenClaims("only.two", claims));
}

TEST(ServerUrl, EncodeUriComponent) {
  EXPECT_EQ(encodeUriComponent("ai_quota_v3"), "ai_quota_v3");
  // The é is two bytes in UTF-8, so it becomes two escapes, %C3%A9.
  EXPECT_EQ(encodeUriComponent("a b/c?d=é"), "a%20b%2Fc%3Fd%3D%C3%A9");
  EXPECT_EQ(encodeUriComponent("https://x.kr/app/"), "https%3A%2F%2Fx.kr%2Fapp%2F");
  EXPECT_EQ(encodeUriComponent("-_.!~*'()"), "-_.!~*'()");
}
