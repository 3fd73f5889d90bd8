// What the update service is built from: the update settings of the application context
// (endpoints, public key, install mode), the running version and the limits of its HTTPS client.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "https_get.h"

namespace tivra::update {

struct UpdateSettings {
  std::vector<std::string> endpoints;  // release descriptions, tried in order; HTTPS only
  std::string pubkey;                  // base64 of the minisign public-key text
  std::string installMode = "passive";
  std::string currentVersion;          // the application version
  std::vector<Header> headers;         // sent with every request
  std::optional<std::string> caFile;   // trust only this CA file; none: the system store
  long connectTimeoutSecs = 30;
  long stallTimeoutSecs = 60;
  uint64_t maxDescriptionBytes = 1u << 20;
  uint64_t maxPackageBytes = 512u << 20;
};

}  // namespace tivra::update
