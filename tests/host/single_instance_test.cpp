// Single instance through a lock file and a Unix socket in a private folder.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/posix/single_instance.h"

namespace tivra::host {
namespace {

// Runs several SingleInstance objects against one temporary folder to act as separate launches.
// The first acquire yields true and holds the lock; a later one passes its arguments and working
// directory over the socket to accept_one and yields false. An error is kept apart from both. The
// fixture only names the folder, which acquire creates when it is absent, and removes the whole
// base after each test.
struct SingleInstanceTest : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/tivra-si-XXXXXX";
    base = mkdtemp(tmpl);
    folder = base + "/kr.omsel.desktop";
  }
  void TearDown() override { std::filesystem::remove_all(base); }
  std::string base, folder;
};

TEST_F(SingleInstanceTest, SecondLaunchHandsItsArgumentsToTheFirst) {
  SingleInstance first(folder);
  auto r = first.acquire({"tivra"}, "/");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(*r);
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::optional<Handover> got;
  // Waiting for a peer blocks, so it runs beside the second acquire. The join must come before the
  // next ASSERT: an early return would destroy a joinable thread and end the process.
  std::thread listener([&] { got = first.accept_one(); });
  SingleInstance second(folder);
  // The trailing empty argument and the non-ASCII one check that the handover keeps argument
  // borders.
  auto r2 = second.acquire({"tivra", "--hidden", "한글 인자", ""}, "/home/u");
  listener.join();
  ASSERT_TRUE(r2.ok()) << r2.error();
  EXPECT_FALSE(*r2) << "handed over";
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->cwd, "/home/u");
  EXPECT_EQ(got->args, (std::vector<std::string>{"tivra", "--hidden", "한글 인자", ""}));
}

TEST_F(SingleInstanceTest, LockIsFreedWhenTheFirstEnds) {
  {
    SingleInstance first(folder);
    ASSERT_TRUE(*first.acquire({"tivra"}, "/"));
  }
  SingleInstance again(folder);
  auto r = again.acquire({"tivra"}, "/");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(*r) << "a stale socket does not keep a new first instance out";
}

TEST_F(SingleInstanceTest, OpenFolderIsMadePrivateAndAForeignOneRefused) {
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  SingleInstance first(folder);
  ASSERT_TRUE(first.acquire({"tivra"}, "/").ok());
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::string link = base + "/link";
  ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
  // A handover would be an ok result holding false; the link must give an error instead.
  SingleInstance via_link(link);
  auto r = via_link.acquire({"tivra"}, "/");
  EXPECT_FALSE(r.ok()) << "a link in place of the folder is refused";
}

TEST_F(SingleInstanceTest, SilentPeerGivesNothing) {
  SingleInstance first(folder);
  ASSERT_TRUE(*first.acquire({"tivra"}, "/"));
  std::thread peer([&] {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string p = folder + "/instance.sock";
    strcpy(addr.sun_path, p.c_str());
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // 13 bytes leave out the literal's closing zero byte, and the shutdown ends the stream, so the
    // reader meets the end in the middle of a message.
    write(fd, "no terminator", 13);
    shutdown(fd, SHUT_WR);
    char b[8];
    read(fd, b, sizeof b);
    close(fd);
  });
  // EXPECT lets the test go on to the join; returning early would destroy a joinable thread.
  EXPECT_FALSE(first.accept_one().has_value());
  peer.join();
}

}  // namespace
}  // namespace tivra::host
