// The shared backend client, decided once.
#include "account/session.h"

namespace tivra::account {

// Builds the client on the first call and remembers that decision, null included, so a later
// change of the gate has no effect.
Supa* SharedClient::get() {
  if (decided_) return client_.get();
  decided_ = true;
  if (!gate_.configured(config_) || !facilities_.clock) return nullptr;
  SupaOptions opts = facilities_;
  opts.url = config_.url;
  opts.anonKey = config_.anonKey;
  opts.realtime = false;
  client_ = std::make_unique<Supa>(opts);
  return client_.get();
}

}  // namespace tivra::account
