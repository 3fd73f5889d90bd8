// Appending lines to the update log.
#include "update_log.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tivra::update {

// Formats one log line and appends it to the log file, giving up quietly on error. The line is
// built whole before writing, so that one append normally carries it and lines from other writers
// do not land inside it.
std::string updateLogLine(uint64_t unixSecs, std::string_view message) {
  std::string line = std::to_string(unixSecs);
  line += ' ';
  line += kLogVersionTag;
  line += ' ';
  line += message;
  line += '\n';
  return line;
}

void appendUpdateLog(const std::optional<std::filesystem::path>& dataDir, uint64_t unixSecs,
                     std::string_view message) {
  if (!dataDir) return;
  std::error_code ec;
  std::filesystem::create_directories(*dataDir, ec);  // failure: the open below decides
  std::string path = (*dataDir / kUpdateLogName).string();
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string line = updateLogLine(unixSecs, message);
  const char* p = line.data();
  size_t left = line.size();
  // A write may take only part of the line, so p and left move on by what was taken; an
  // interrupted call wrote nothing and is repeated.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // what was written stays
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace tivra::update
