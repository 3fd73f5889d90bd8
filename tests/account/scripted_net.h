// A scripted stand-in for the client's requests and timers: requests wait until the test answers
// them; timers wait until the test fires them. Also makes unsigned tokens with chosen claims.
#pragma once
#include <deque>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "account/net.h"
#include "account/supa.h"
#include "app/memory_env.h"
#include "lib/data/json.h"

namespace tivra::testing {

struct ScriptedNet : account::Net {
  struct Pending {
    account::HttpRequest req;
    std::function<void(account::HttpReply)> done;
  };
  struct Timer {
    double ms;
    std::function<void()> fire;
  };
  std::deque<Pending> pending;
  std::map<std::string, Timer> timers;
  std::vector<account::HttpRequest> sent;

  void fetch(account::HttpRequest req, std::function<void(account::HttpReply)> done) override {
    sent.push_back(req);
    pending.push_back({std::move(req), std::move(done)});
  }
  void setTimer(const std::string& name, double ms, std::function<void()> fire) override {
    timers[name] = {ms, std::move(fire)};
  }
  void clearTimer(const std::string& name) override { timers.erase(name); }

  // The oldest unanswered request.
  const account::HttpRequest& next() const { return pending.front().req; }
  void reply(int status, std::string body) {
    ASSERT_FALSE(pending.empty()) << "no request waits";
    Pending p = std::move(pending.front());
    pending.pop_front();
    p.done({true, status, std::move(body)});
  }
  void replyUnreadable(int status) {
    Pending p = std::move(pending.front());
    pending.pop_front();
    p.done({true, status, std::nullopt});
  }
  void failRequest() {
    Pending p = std::move(pending.front());
    pending.pop_front();
    p.done({false, 0, std::nullopt});
  }
  std::optional<double> timer(const std::string& name) const {
    auto it = timers.find(name);
    if (it == timers.end()) return std::nullopt;
    return it->second.ms;
  }
  void fire(const std::string& name) {
    auto it = timers.find(name);
    ASSERT_NE(it, timers.end()) << "timer " << name << " is not set";
    auto f = std::move(it->second.fire);
    timers.erase(it);
    f();
  }
};

// base64url without padding; an unsigned token "header.payload.sig" whose payload is `claimsJson`;
// an auth reply carrying a session; a header value of a request ("" when absent).
inline std::string base64Url(std::string_view bytes) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned buf = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    buf = (buf << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(a[(buf >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(a[(buf << (6 - bits)) & 63]);
  return out;
}

inline std::string token(const std::string& claimsJson) {
  return base64Url(R"({"alg":"EdDSA","typ":"JWT"})") + "." + base64Url(claimsJson) + ".c2ln";
}

inline std::string authReply(const std::string& access, const std::string& refresh, std::optional<double> expiresIn,
                             const std::string& userId = "u1", const std::string& email = "a@b.kr") {
  std::string s = "{\"access_token\":" + json::quote(access) + ",\"refresh_token\":" + json::quote(refresh);
  if (expiresIn) s += ",\"expires_in\":" + json::number(*expiresIn);
  return s + ",\"user\":{\"id\":" + json::quote(userId) + ",\"email\":" + json::quote(email) + "}}";
}

inline std::string header(const account::HttpRequest& r, const std::string& name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "";
}

// A client over scripted requests, memory storage and a manual clock.
struct ClientRig {
  ScriptedNet net;
  MemoryStorage storage;
  ManualClock clock{1'700'000'000'000};
  std::string url = "https://proj.example.co";
  std::string key = token(R"({"role":"anon","iss":"supabase"})");
  std::unique_ptr<account::Supa> supa;

  account::Supa& make(bool withStorage = true) {
    supa = std::make_unique<account::Supa>(
        account::SupaOptions{url + "/", " " + key + " ", false, &net, withStorage ? &storage : nullptr, &clock});
    return *supa;
  }
  // Stores a session expiring `leftMs` from now and makes the client, which reads it.
  account::Supa& signedIn(double leftMs, const std::string& refresh = "r1") {
    account::Session s{"at1", refresh, clock.now + leftMs, {"u1", "a@b.kr"}};
    storage.set(account::kSessionKey, account::storedSessionJson(s));
    return make();
  }
};

}  // namespace tivra::testing
