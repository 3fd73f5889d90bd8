// One HTTPS GET with libcurl: HTTPS only (redirects too), certificates verified against the system
// store or a given CA file, proxies from the environment, connect and stall time-outs, a size cap.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outcome.h"

namespace tivra::update {

using Header = std::pair<std::string, std::string>;

struct HttpsOptions {
  std::optional<std::string> caFile;  // trust only the certificates in this file; else the system store
  long connectTimeoutSecs = 30;       // name lookup, TCP and TLS handshake
  long stallTimeoutSecs = 60;         // fail when no byte arrives for this long
  uint64_t maxBodyBytes = 1 << 20;    // larger bodies fail (the announced length is not trusted)
  std::string userAgent;
};

struct HttpsResponse {
  long status = 0;
  std::string body;
};

// Headers are sent as given, with accept added when they hold no Accept header.
Result<HttpsResponse> httpsGet(const std::string& url, const std::vector<Header>& headers,
                                const std::string& accept, const HttpsOptions& options);

// "The response is larger than the limit of N bytes"
std::string bodyTooLargeText(uint64_t limit);

}  // namespace tivra::update
