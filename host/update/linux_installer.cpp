// The installer start on Linux.
#include "linux_installer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

// Writes the package bytes to a file in a fresh temporary folder and starts it as a separate
// process with this program's environment. startPackageAndExit builds on spawnPackage and ends
// this process after a successful start, so code after its call runs just on failure.
extern char** environ;

namespace tivra::update {
namespace {

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

}  // namespace

Result<int> spawnPackage(const std::string& package, const std::vector<std::string>& args) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tivra-update-XXXXXX";
  // mkdtemp replaces the XXXXXX inside dir itself, so path has to be built afterwards.
  if (!::mkdtemp(dir.data())) return Err{errnoText("could not create the installer folder", errno)};
  std::string path = dir + "/tivra-installer";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd < 0) return Err{errnoText("could not write the installer", errno)};
  const char* p = package.data();
  size_t left = package.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved before close, which may change errno. A write of 0 bytes sets no errno, so EIO is
      // reported for it.
      int err = n < 0 ? errno : EIO;
      ::close(fd);
      return Err{errnoText("could not write the installer", err)};
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Has to come before the start: Linux refuses to execute a file that is still open for writing
  // (ETXTBSY).
  if (::close(fd) != 0) return Err{errnoText("could not write the installer", errno)};

  std::vector<char*> argv;
  argv.push_back(path.data());
  // argv needs writable char pointers, and they point into copy, which must stay unchanged until
  // posix_spawn returns.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // the installer outlives this program
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Err{errnoText("could not start the installer", rc)};
  return static_cast<int>(pid);
}

Status startPackageAndExit(const std::string& package, const std::vector<std::string>& args) {
  auto started = spawnPackage(package, args);
  if (!started) return Err{started.error()};
  // _exit does not flush stdio buffers, so pending output would be lost without this.
  std::fflush(nullptr);
  ::_exit(0);  // as on Windows: the program ends once the installer runs
}

}  // namespace tivra::update
