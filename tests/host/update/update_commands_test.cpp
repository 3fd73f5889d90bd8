/*
 * Runs the check and install commands against a scripted FakeHost and pins the JSON that describes
 * a release. Each table row arranges the host, calls one command and compares the answer, the log
 * and, for an installation, the number of restarts. A command builds its client first and then
 * checks; an installation goes on to download, verify and install, and an error scripted at one
 * stage ends the command with that error as its answer. The last test sets the automatic flow's
 * flags to show that the commands leave them alone.
 */
#include "update/update_commands.h"

#include <gtest/gtest.h>

#include "fake_update_host.h"
#include "update/auto_check.h"
#include "update/minisign.h"

using namespace tivra::update;
using namespace tivra::update::testing;
using Lines = std::vector<std::string>;

// The whole string is compared, so the key order, the lack of spaces and null for an absent body
// or date are all fixed here.
TEST(UpdateInfo, FourKeysInOrderCompact) {
  UpdateRecord r = newerRecord();
  EXPECT_EQ(updateInfoJson(r), R"({"version":"0.7.0","current":"0.6.5","body":null,"date":null})");
  r.notes = "줄 \"하나\"\n\t\\\x01";
  // The hour loses its leading zero (07:05 becomes 7:05:00.0) and the offset is spelled out, so
  // the output is not RFC 3339 again.
  r.date = parseRfc3339("2030-04-09T07:05:00Z");
  EXPECT_EQ(updateInfoJson(r),
            "{\"version\":\"0.7.0\",\"current\":\"0.6.5\",\"body\":\"줄 \\\"하나\\\"\\n\\t\\\\\\u0001\","
            "\"date\":\"2030-04-09 7:05:00.0 +00:00:00\"}");
}

// A client that cannot be built gives an answer but no log line, whereas a failed check gives
// both.
TEST(CheckUpdateCommand, AnswersAndLogs) {
  struct Case {
    const char* name;
    std::function<void(FakeHost&)> arrange;
    bool ok;
    std::string answer;
    Lines log;
  } cases[] = {
      {"client cannot be built", [](FakeHost& h) { h.initFailure = kInsecureEndpoint; }, false, kInsecureEndpoint, {}},
      {"check fails", [](FakeHost& h) { h.script.check = Err{"Could not resolve host: updates.example"}; }, false,
       "Could not resolve host: updates.example", {"check(manual) failed: Could not resolve host: updates.example"}},
      {"no newer release", [](FakeHost&) {}, true, "null", {"check(manual) latest"}},
      {"newer release", [](FakeHost& h) { h.script.check = std::optional(newerRecord("1.0.0-rc.1")); }, true,
       R"({"version":"1.0.0-rc.1","current":"0.6.5","body":null,"date":null})", {"check(manual) found 1.0.0-rc.1"}},
  };
  for (auto& c : cases) {
    FakeHost host;
    c.arrange(host);
    CommandAnswer a = checkUpdateCommand(host);
    EXPECT_EQ(a.ok, c.ok) << c.name;
    EXPECT_EQ(a.value, c.answer) << c.name;
    EXPECT_EQ(host.logMessages(), c.log) << c.name;
    EXPECT_LE(host.script.calls.size(), 1u) << c.name;  // never downloads
  }
}

// Here a failed check is answered without a log line, unlike in checkUpdateCommand; logging starts
// with the download.
TEST(InstallUpdateCommand, AnswersAndLogs) {
  struct Case {
    const char* name;
    std::function<void(FakeHost&)> arrange;
    // Empty when the install step returned: a restart is requested instead of an answer.
    std::optional<CommandAnswer> answer;
    Lines log;
    int restarts;
  } cases[] = {
      {"client cannot be built", [](FakeHost& h) { h.initFailure = kNoEndpoints; }, CommandAnswer{false, kNoEndpoints},
       {}, 0},
      {"check fails", [](FakeHost& h) { h.script.check = Err{"Connection refused"}; },
       CommandAnswer{false, "Connection refused"}, {}, 0},
      // Nothing was installed: the answer says so (false), so the page does not report an installation.
      {"no newer release", [](FakeHost&) {}, CommandAnswer{true, "false"}, {}, 0},
      {"download fails",
       [](FakeHost& h) {
         // A release has to be scripted too, or the command would answer false before it met the
         // download error.
         h.script.check = std::optional(newerRecord());
         h.script.download = Err{"`Download request failed with status: 404 Not Found`"};
       },
       CommandAnswer{false, "`Download request failed with status: 404 Not Found`"},
       {"install(manual) failed: `Download request failed with status: 404 Not Found`"}, 0},
      {"signature fails",
       [](FakeHost& h) {
         h.script.check = std::optional(newerRecord());
         h.script.verify = Err{kSignatureFailed};
       },
       CommandAnswer{false, kSignatureFailed}, {"install(manual) failed: The signature verification failed"}, 0},
      {"install step fails",
       [](FakeHost& h) {
         h.script.check = std::optional(newerRecord());
         h.script.install = Err{"could not start the installer: Permission denied"};
       },
       CommandAnswer{false, "could not start the installer: Permission denied"},
       {"install(manual) failed: could not start the installer: Permission denied"}, 0},
      {"install step returns", [](FakeHost& h) { h.script.check = std::optional(newerRecord()); }, std::nullopt,
       {"install(manual) ok — restart"}, 1},
  };
  for (auto& c : cases) {
    FakeHost host;
    c.arrange(host);
    auto a = installUpdateCommand(host);
    // Ends the test on a mismatch, because the comparisons below read c.answer whenever a holds a
    // value.
    ASSERT_EQ(a.has_value(), c.answer.has_value()) << c.name;
    if (a) {
      EXPECT_EQ(a->ok, c.answer->ok) << c.name;
      EXPECT_EQ(a->value, c.answer->value) << c.name;
    }
    EXPECT_EQ(host.logMessages(), c.log) << c.name;
    EXPECT_EQ(host.restarts, c.restarts) << c.name;
  }
}

TEST(UpdateCommands, IgnoreTheAutomaticFlowsState) {
  FakeHost host;
  // These flags outlive the test, so both values go back to 0 at the end.
  UpdateFlags& flags = processUpdateFlags();
  // The snooze ends 1000 seconds after the host's clock, so it is still running during both calls.
  flags.snoozeUntilSecs.exchange(host.now + 1000);
  flags.lastCheckSecs.exchange(42);
  host.script.check = std::optional(newerRecord());
  EXPECT_TRUE(checkUpdateCommand(host).ok);                  // a snooze does not hide the release
  EXPECT_FALSE(installUpdateCommand(host).has_value());      // nor stop the installation
  EXPECT_EQ(host.updatersMade, 2);                           // each call builds its own client
  EXPECT_EQ(flags.snoozeUntilSecs.load(), host.now + 1000);
  EXPECT_EQ(flags.lastCheckSecs.load(), 42u);
  // Neither command leaves the flag raised or starts a thread, so the work is done by the time the
  // call returns.
  EXPECT_FALSE(flags.checking.load());
  EXPECT_TRUE(host.threads.empty());
  flags.snoozeUntilSecs.exchange(0);
  flags.lastCheckSecs.exchange(0);
}
