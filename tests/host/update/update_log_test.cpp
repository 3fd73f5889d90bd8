/*
 * Checks the text of one update log line and how lines reach update.log in a given folder.
 * updateLogLine is compared as plain text, while appendUpdateLog works on the disk, inside a
 * TempDir that readAll reads back. Failed writes are silent, so those cases are judged by what is
 * found on the disk afterwards.
 */
#include "update/update_log.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tivra::update;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X letters, so it needs a buffer it may change.
    std::string t = (fs::temp_directory_path() / "tivra-log-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Owner access comes back first so that remove_all can list and delete; the error code keeps
    // the destructor from throwing.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

// A file that cannot be opened reads as an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// The message is copied unchanged: an empty one leaves the space after the version, and an inner
// line feed splits the entry over two lines. The time may use all 64 bits.
TEST(UpdateLog, LineIsTimeVersionMessageLineFeed) {
  struct { uint64_t t; const char* msg; const char* line; } cases[] = {
      {1700000000, "check(manual) latest", "1700000000 v0.6.5 check(manual) latest\n"},
      {0, "", "0 v0.6.5 \n"},
      {18446744073709551615u, "x", "18446744073709551615 v0.6.5 x\n"},
      {7, "show: snoozed (나중에)", "7 v0.6.5 show: snoozed (\xEB\x82\x98\xEC\xA4\x91\xEC\x97\x90)\n"},
      {7, "install(manual) ok — restart", "7 v0.6.5 install(manual) ok \xE2\x80\x94 restart\n"},
      {7, "two\nlines", "7 v0.6.5 two\nlines\n"},
  };
  for (auto& c : cases) EXPECT_EQ(updateLogLine(c.t, c.msg), c.line);
}

TEST(UpdateLog, CreatesFoldersAndAppends) {
  TempDir tmp;
  fs::path dir = tmp.path / "a" / "b";
  appendUpdateLog(dir, 100, "startup: latest");
  EXPECT_EQ(readAll(dir / "update.log"), "100 v0.6.5 startup: latest\n");
  appendUpdateLog(dir, 101, "show: latest");
  EXPECT_EQ(readAll(dir / "update.log"), "100 v0.6.5 startup: latest\n101 v0.6.5 show: latest\n");
  // A last line without its line feed is continued right after its last character.
  { std::ofstream(dir / "update.log", std::ios::app) << "cut"; }
  appendUpdateLog(dir, 102, "periodic: latest");
  EXPECT_EQ(readAll(dir / "update.log"),
            "100 v0.6.5 startup: latest\n101 v0.6.5 show: latest\ncut102 v0.6.5 periodic: latest\n");
  // A user who deletes the file gets a new one.
  fs::remove(dir / "update.log");
  appendUpdateLog(dir, 103, "m");
  EXPECT_EQ(readAll(dir / "update.log"), "103 v0.6.5 m\n");
}

TEST(UpdateLog, FailuresAreSilent) {
  TempDir tmp;
  appendUpdateLog(std::nullopt, 1, "lost");  // no data directory: nothing anywhere
  fs::create_directories(tmp.path / "update.log");  // a folder in the file's place
  appendUpdateLog(tmp.path, 1, "lost");
  EXPECT_TRUE(fs::is_directory(tmp.path / "update.log"));
  EXPECT_TRUE(fs::is_empty(tmp.path / "update.log"));
  if (geteuid() != 0) {  // permissions do not bind root
    fs::path ro = tmp.path / "ro";
    fs::create_directories(ro);
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    // Without write permission on ro, neither the folder sub nor the log file can be created.
    appendUpdateLog(ro / "sub", 1, "lost");
    appendUpdateLog(ro, 1, "lost");
    EXPECT_FALSE(fs::exists(ro / "update.log"));
    // Widened here because TempDir restores access on its top folder only.
    fs::permissions(ro, fs::perms::owner_all);
  }
}
