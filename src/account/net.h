// The asynchronous facilities the backend client works through: HTTP requests and named one-shot
// timers. The page carries them out as effects whose answers come back as events; tests script them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tivra::account {

struct HttpRequest {
  std::string method;  // "GET", "POST", "PUT", "DELETE"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
};

struct HttpReply {
  bool completed = false;  // false: the request failed before a reply arrived
  int status = 0;
  std::optional<std::string> body;  // none: the reply's body could not be read
};

class Net {
 public:
  virtual ~Net() = default;
  // Starts a request; `done` runs once with its reply, later, never inside this call.
  virtual void fetch(HttpRequest request, std::function<void(HttpReply)> done) = 0;
  // Starts (or restarts) the one-shot timer `name`; `fire` runs when it fires.
  virtual void setTimer(const std::string& name, double ms, std::function<void()> fire) = 0;
  virtual void clearTimer(const std::string& name) = 0;
};

}  // namespace tivra::account
