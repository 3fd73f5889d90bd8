// Single instance without a session bus: a lock file and a Unix socket in a private folder of
// the user's runtime directory. The first process holds the lock and listens; a later launch
// finds the lock taken, sends its arguments and working directory over the socket and ends.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace tivra::host {

struct Handover {
  std::vector<std::string> args;
  std::string cwd;
};

class SingleInstance {
 public:
  // folder: created with mode 0700 when missing; refused unless it is a real folder of this user.
  explicit SingleInstance(std::string folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True: this process is the first and now listens. False: another holds the lock, and the
  // arguments were handed to it. An error when neither is possible.
  Result<bool> acquire(const std::vector<std::string>& args, const std::string& cwd);
  int listen_fd() const { return listen_fd_; }
  // Accepts one waiting launch (blocking); none when the peer is another user or says nothing valid.
  std::optional<Handover> accept_one();

  // The folder for an application identifier: $XDG_RUNTIME_DIR/<id>, else /tmp/<id>-<uid>.
  static std::string default_folder(const std::string& identifier);

 private:
  Status prepare_folder();
  std::string folder_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
};

}  // namespace tivra::host
