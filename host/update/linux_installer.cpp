// The installer start on Linux.
#include "linux_installer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace tivra::update {
namespace {

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

}  // namespace

Outcome<int> spawnPackage(const std::string& package, const std::vector<std::string>& args) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tivra-update-XXXXXX";
  if (!::mkdtemp(dir.data())) return Failure{errnoText("could not create the installer folder", errno)};
  std::string path = dir + "/tivra-installer";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd < 0) return Failure{errnoText("could not write the installer", errno)};
  const char* p = package.data();
  size_t left = package.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : EIO;
      ::close(fd);
      return Failure{errnoText("could not write the installer", err)};
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return Failure{errnoText("could not write the installer", errno)};

  std::vector<char*> argv;
  argv.push_back(path.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // the installer outlives this program
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Failure{errnoText("could not start the installer", rc)};
  return static_cast<int>(pid);
}

std::vector<std::string> ownArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    out.emplace_back(all, start, end - start);
    start = end + 1;
  }
  if (!out.empty()) out.erase(out.begin());
  return out;
}

Status LinuxInstallerStarter::startInstaller(const std::string& package, PackageKind,
                                             const std::vector<std::string>& modeArgs) {
  std::vector<std::string> args = modeArgs;
  for (auto& a : ownArguments()) args.push_back(a);
  auto started = spawnPackage(package, args);
  if (!started) return Failure{started.error()};
  std::fflush(nullptr);
  ::_exit(0);  // like the installer start on Windows: the program ends once the installer runs
}

}  // namespace tivra::update
