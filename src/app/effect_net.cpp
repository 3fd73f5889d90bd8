// Requests and timers of the backend client, carried out by the shell as effects.
#include "app/effect_net.h"

namespace tivra {

// Sends requests and timers out as effects and holds each callback until the matching event
// returns. A callback is stored before its effect is emitted, so even an immediate reply finds it.
void EffectNet::fetch(account::HttpRequest r, std::function<void(account::HttpReply)> done) {
  long req = nextReq_++;
  requests_[req] = std::move(done);
  emit_(protocol::fetch(req, r.method, r.url, r.headers, r.body));
}

void EffectNet::setTimer(const std::string& name, double ms, std::function<void()> fire) {
  timers_[name] = std::move(fire);
  emit_(protocol::setTimer(name, ms));
}

void EffectNet::clearTimer(const std::string& name) {
  if (timers_.erase(name)) emit_(protocol::clearTimer(name));
}

bool EffectNet::onFetched(const protocol::Event& e) {
  auto it = requests_.find(e.req);
  if (it == requests_.end()) return false;
  auto done = std::move(it->second);
  requests_.erase(it);
  done(account::HttpReply{e.ok, e.status, e.body});
  return true;
}

bool EffectNet::onTimer(const std::string& name) {
  auto it = timers_.find(name);
  if (it == timers_.end()) return false;
  // The callback is moved out and its entry erased before it runs, so setting the same name again
  // inside it survives.
  auto fire = std::move(it->second);
  timers_.erase(it);
  fire();
  return true;
}

}  // namespace tivra
