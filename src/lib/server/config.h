// server/: the backend settings of the build and the gate every network feature passes first.
// The settings record, the kind of a public key, the configuration problem and the gate.
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tivra {

// The backend project's settings (SERVER_CONFIG), fixed for the life of the page. Both values empty:
// a preview build without a backend.
struct ServerConfig {
  std::string url;      // base address, "https://..." (or a loopback http address for local use)
  std::string anonKey;  // the public anonymous-role key; never a service key
  bool googleAuth = false;
};

// Vendor prefixes of the new-style key forms.
inline constexpr std::string_view kPublishablePrefix = "sb_publishable_";
inline constexpr std::string_view kSecretPrefix = "sb_secret_";

// "publishable", "secret", "anon", "service_role" or "unknown".
std::string keyKind(std::string_view key);

// The Korean text naming what is wrong with the settings, or none (also none for a preview build).
std::optional<std::string> configProblem(const ServerConfig& cfg);

// The console warning for a problem text.
std::string gateWarning(std::string_view problem);

// The gate: remembers which problems it has warned about, so each distinct problem is told once.
class ServerGate {
 public:
  explicit ServerGate(std::function<void(const std::string&)> warn = {}) : warn_(std::move(warn)) {}
  // True when the settings are usable; a problem gives false and its warning once.
  bool configured(const ServerConfig& cfg);

 private:
  std::function<void(const std::string&)> warn_;
  std::set<std::string> warned_;
};

}  // namespace tivra
