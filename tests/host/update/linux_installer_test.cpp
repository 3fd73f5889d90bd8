/*
 * Runs spawnPackage for real with a shell script as the package, then checks the arguments the
 * script received and the file it was started from.
 */
#include "update/linux_installer.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include <gtest/gtest.h>

using namespace tivra::update;
namespace fs = std::filesystem;

TEST(LinuxInstaller, StartsThePackageWithItsArguments) {
  std::string t = (fs::temp_directory_path() / "tivra-inst-XXXXXX").string();
  fs::path dir = mkdtemp(t.data());
  fs::path out = dir / "args.txt";
  // The script prints its own path and then each argument, each followed by a bar, so an argument
  // split at its space would show.
  std::string package = "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '" + out.string() + "'\n";
  auto pid = spawnPackage(package, {"--passive", "--hidden", "two words"});
  ASSERT_TRUE(pid) << pid.error();
  int status = 0;
  // The output file is complete only once the child has ended.
  ASSERT_EQ(waitpid(pid.value(), &status, 0), pid.value());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::stringstream ss;
  ss << std::ifstream(out).rdbuf();
  std::string text = ss.str();
  size_t bar = text.find('|');
  ASSERT_NE(bar, std::string::npos);
  fs::path installer = text.substr(0, bar);
  EXPECT_EQ(text.substr(bar), "|--passive|--hidden|two words|");
  // The package was written to a private folder as an executable of the owner only.
  EXPECT_EQ(installer.filename(), "tivra-installer");
  EXPECT_EQ(fs::status(installer).permissions() & fs::perms::all, fs::perms::owner_all);
  std::stringstream written;
  written << std::ifstream(installer, std::ios::binary).rdbuf();
  EXPECT_EQ(written.str(), package);
  // The installer is still on disk after it ran, so the test removes its folder.
  fs::remove_all(installer.parent_path());
  fs::remove_all(dir);
}
