// The page's one shared backend client: made on first use when the backend settings pass the gate,
// and the same instance (or none) for the life of the page, so one session serves every feature.
#pragma once
#include <memory>

#include "account/supa.h"
#include "lib/server/config.h"

namespace tivra::account {

class SharedClient {
 public:
  // `facilities`: net, storage and clock of the client; its address and key come from `config`.
  SharedClient(ServerConfig config, ServerGate& gate, SupaOptions facilities)
      : config_(std::move(config)), gate_(gate), facilities_(facilities) {}

  // accountSupa: the client, or null when the settings are not usable. The first call decides.
  Supa* get();
  const ServerConfig& config() const { return config_; }

 private:
  ServerConfig config_;
  ServerGate& gate_;
  SupaOptions facilities_;
  bool decided_ = false;
  std::unique_ptr<Supa> client_;
};

}  // namespace tivra::account
