// Single instance through a lock file and a Unix socket.
#include "platform/posix/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tivra::host {

namespace {

// Decides by a lock on a file which process is first, and passes a later launch's working
// directory and arguments to that process over a Unix stream socket. acquire prepares the folder,
// then either takes the lock and listens, or connects and sends. accept_one is the receiving end,
// so it needs an earlier acquire that returned true. The message is the directory followed by the
// arguments, each ended by a zero byte; the sender's shutdown marks its end, and the reply "ok"
// confirms it.
constexpr size_t kMaxMessage = 256 * 1024;

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the
    // process. A short send continues from done.
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Reads until the peer closes its side, with a time limit per wait.
bool read_all(int fd, std::string& out) {
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, size_t(n));
    if (out.size() > kMaxMessage) return false;
  }
}

bool socket_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // A path as long as the array is refused too, since the copy below includes the terminating
  // zero.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

SingleInstance::SingleInstance(std::string folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
  // Closing the descriptor releases the lock. Both files stay on disk, and the next holder removes
  // the old socket before it binds.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::string SingleInstance::default_folder(const std::string& identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/" + identifier;
  return "/tmp/" + identifier + "-" + std::to_string(::getuid());
}

Status SingleInstance::prepare_folder() {
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return Err{errno_text("cannot create the instance folder")};
  struct stat st;
  // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
  // test below.
  if (::lstat(folder_.c_str(), &st) != 0) return Err{errno_text("cannot read the instance folder")};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return Err{"the instance folder " + folder_ + " is not this user's"};
  if ((st.st_mode & 0777) != 0700 && ::chmod(folder_.c_str(), 0700) != 0)
    return Err{errno_text("cannot make the instance folder private")};
  return Ok();
}

Result<bool> SingleInstance::acquire(const std::vector<std::string>& args, const std::string& cwd) {
  if (Status s = prepare_folder(); !s) return Err{s.error()};
  std::string lock_path = folder_ + "/instance.lock", sock_path = folder_ + "/instance.sock";
  sockaddr_un addr;
  if (!socket_address(sock_path, addr)) return Err{"the instance folder's path is too long"};
  // O_CLOEXEC matters for the lock: it belongs to the open file, so a child program that inherited
  // the descriptor could keep it held after this process ends.
  lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) return Err{errno_text("cannot open the instance lock")};
  // The descriptor stays open to keep the lock. The old socket is unlinked only under it,
  // otherwise a later launch could remove the one in use.
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) {
    ::unlink(sock_path.c_str());  // left by a process that ended
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return Err{errno_text("cannot make the instance socket")};
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 8) != 0)
      return Err{errno_text("cannot listen on the instance socket")};
    return true;
  }
  if (errno != EWOULDBLOCK) return Err{errno_text("cannot lock the instance lock")};
  ::close(lock_fd_);
  lock_fd_ = -1;

  // With cwd "/tmp" and the arguments "a" and "" the message is 4+1, 1+1 and 0+1 bytes, 8 in all;
  // the empty argument survives as a lone zero.
  std::string message = cwd;
  message.push_back('\0');
  for (const auto& a : args) {
    message += a;
    message.push_back('\0');
  }
  // The first process may hold the lock before it listens: try for a few seconds.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Each attempt uses a new socket; 100 attempts with 30 ms pauses make about 3 seconds.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Err{errno_text("cannot make the instance socket")};
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      std::string ack;
      // The shutdown must come before the wait for the reply: the receiver reads until end of
      // stream and answers only then.
      bool ok = write_all(fd, message) && ::shutdown(fd, SHUT_WR) == 0 && read_all(fd, ack) && ack == "ok";
      ::close(fd);
      if (ok) return false;
      return Err{"the running instance did not take the launch"};
    }
    ::close(fd);
    ::usleep(30000);
  }
  return Err{"the running instance does not answer"};
}

std::optional<Handover> SingleInstance::accept_one() {
  int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
    ::close(fd);
    return std::nullopt;
  }
  std::string message;
  // Requiring a final zero byte means the loop below leaves no unfinished part behind.
  bool ok = read_all(fd, message) && !message.empty() && message.back() == '\0';
  if (ok) write_all(fd, "ok");
  ::close(fd);
  if (!ok) return std::nullopt;
  Handover h;
  size_t start = 0;
  bool first = true;
  // For the 8-byte message of "/tmp", "a" and "", zeros at 4, 6 and 7 yield the directory, then
  // "a", then an empty argument.
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] != '\0') continue;
    std::string part = message.substr(start, i - start);
    if (first) h.cwd = part;
    else h.args.push_back(part);
    first = false;
    start = i + 1;
  }
  return h;
}

}  // namespace tivra::host
