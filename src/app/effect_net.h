// The backend client's requests and timers as effects: a request becomes a "fetch" effect with a
// request id whose reply comes back as a "fetched" event; a timer becomes a named timer effect.
// The waiting callbacks are kept here, by request id and timer name.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "account/net.h"
#include "app/protocol.h"

namespace tivra {

class EffectNet : public account::Net {
 public:
  explicit EffectNet(std::function<void(protocol::Effect)> emit) : emit_(std::move(emit)) {}

  void fetch(account::HttpRequest request, std::function<void(account::HttpReply)> done) override;
  void setTimer(const std::string& name, double ms, std::function<void()> fire) override;
  void clearTimer(const std::string& name) override;

  // A "fetched" event; false when no request waits under its id.
  bool onFetched(const protocol::Event& e);
  // A fired timer; false when the name is not one of ours.
  bool onTimer(const std::string& name);
  size_t waiting() const { return requests_.size(); }

 private:
  std::function<void(protocol::Effect)> emit_;
  long nextReq_ = 1;
  std::map<long, std::function<void(account::HttpReply)>> requests_;
  std::map<std::string, std::function<void()>> timers_;
};

}  // namespace tivra
