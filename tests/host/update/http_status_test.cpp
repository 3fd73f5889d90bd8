/*
 * Checks two sets of small helpers by comparing their results with fixed values: the text shown
 * for a failed download status, and the package kind read from leading bytes with the arguments
 * that go with it.
 */
#include "update/http_status.h"
#include "update/package_kind.h"

#include <gtest/gtest.h>

using namespace tivra::update;

TEST(HttpStatus, DownloadFailureTextNamesCodeAndPhrase) {
  EXPECT_EQ(downloadStatusText(404), "`Download request failed with status: 404 Not Found`");
  EXPECT_EQ(downloadStatusText(500), "`Download request failed with status: 500 Internal Server Error`");
  EXPECT_EQ(downloadStatusText(302), "`Download request failed with status: 302 Found`");
  // A code without a known phrase still gives a full sentence, with a placeholder after the
  // number.
  EXPECT_EQ(downloadStatusText(599), "`Download request failed with status: 599 <unknown status code>`");
}

TEST(PackageKind, RecognisedByFirstBytes) {
  using namespace std::string_literals;
  // The s suffix keeps zero bytes in the string. A prefix cut short, such as four of the eight Msi
  // bytes, is no match.
  struct { std::string bytes; std::optional<PackageKind> kind; } cases[] = {
      {"MZ\x90\0"s, PackageKind::Exe}, {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest"s, PackageKind::Msi},
      {"PK\x03\x04zip"s, PackageKind::Zip}, {"\x7F" "ELF\x02"s, PackageKind::Elf}, {"#!/bin/sh\n"s, PackageKind::Script},
      {""s, std::nullopt}, {"M"s, std::nullopt}, {"\xD0\xCF\x11\xE0"s, std::nullopt}, {"PK\x05\x06"s, std::nullopt},
      {"hello"s, std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(packageKind(c.bytes), c.kind) << c.bytes;
#if !defined(_WIN32)
  EXPECT_TRUE(startableHere(PackageKind::Elf));
  EXPECT_TRUE(startableHere(PackageKind::Script));
  EXPECT_FALSE(startableHere(PackageKind::Exe));
#endif
  // The same mode is spelled by kind: two dashes for a script, a slash for Msi.
  EXPECT_EQ(installModeArgs(PackageKind::Script, "passive"), std::vector<std::string>{"--passive"});
  EXPECT_EQ(installModeArgs(PackageKind::Msi, "passive"), std::vector<std::string>{"/passive"});
  EXPECT_TRUE(installModeArgs(PackageKind::Elf, "basicUi").empty());
}
