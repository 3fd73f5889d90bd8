/*
 * Drives the update check from its gate to the restart on a fake host, with a clock set by hand
 * and a queue in place of threads. maybeCheckUpdate takes the checking flag and queues a check;
 * runThreads then plays it: build the client, check, ask the user, download, verify, install,
 * restart, with log lines along the way. runPeriodicUpdateChecks feeds the same gate from an
 * endless timer loop. Flags are local to each test, so nothing carries over. Since a queued check
 * holds the flag, a test must call runThreads before a further trigger can get through.
 */
#include "update/auto_check.h"

#include <gtest/gtest.h>

#include "fake_update_host.h"

using namespace tivra::update;
using namespace tivra::update::testing;
using Lines = std::vector<std::string>;

TEST(UpdateGate, OneCheckAtATimeAndAnIntervalForShows) {
  // Handed over as a shared pointer because a queued check keeps the host alive until it has run;
  // the reference is for the test's own access.
  auto host_ = std::make_shared<FakeHost>();
  FakeHost& host = *host_;
  UpdateFlags flags;
  // The first show passes although no check ran yet.
  maybeCheckUpdate(host_, flags, "show", kShowCheckIntervalSecs);
  EXPECT_EQ(host.threads.size(), 1u);
  EXPECT_TRUE(flags.checking.load());
  EXPECT_EQ(flags.lastCheckSecs.load(), 0u);  // the check thread sets it, not the gate
  // While it runs every trigger is turned away, whatever its interval.
  maybeCheckUpdate(host_, flags, "startup", 0);
  maybeCheckUpdate(host_, flags, "show", kShowCheckIntervalSecs);
  EXPECT_EQ(host.threads.size(), 1u);
  host.runThreads();
  EXPECT_FALSE(flags.checking.load());
  EXPECT_EQ(flags.lastCheckSecs.load(), host.now);
  EXPECT_EQ(host.logMessages(), Lines{"show: latest"});

  const uint64_t started = host.now;
  // Times count from the last check that started. The periodic run at +1799 moves that moment, so
  // a show at +3598 is 1799 seconds later and refused, while +3599 is 1800 and starts. With the
  // clock set back a show is refused, but an interval of 0 still passes.
  struct { uint64_t at; const char* reason; uint64_t interval; bool starts; } steps[] = {
      {started + 10, "show", 1800, false},  {started + 1799, "show", 1800, false},
      {started + 1799, "periodic", 0, true}, {started + 1799 + 1799, "show", 1800, false},
      {started + 1799 + 1800, "show", 1800, true}, {started, "show", 1800, false},  // clock set back
      {started, "startup", 0, true},
  };
  for (auto& s : steps) {
    host.now = s.at;
    maybeCheckUpdate(host_, flags, s.reason, s.interval);
    EXPECT_EQ(host.threads.size(), s.starts ? 1u : 0u) << s.reason << " at +" << s.at - started;
    host.runThreads();
  }
  EXPECT_EQ(host.logMessages(), (Lines{"show: latest", "periodic: latest", "show: latest", "startup: latest"}));
}

TEST(UpdateGate, ClockBefore1970StopsShowChecksOnly) {
  auto host_ = std::make_shared<FakeHost>();
  FakeHost& host = *host_;
  UpdateFlags flags;
  host.now = 0;
  // Last check and clock are both 0, so no time seems to have passed since a check, and the
  // interval turns the show away; an interval of 0 asks for no wait.
  maybeCheckUpdate(host_, flags, "show", kShowCheckIntervalSecs);
  EXPECT_TRUE(host.threads.empty());
  maybeCheckUpdate(host_, flags, "startup", 0);
  host.runThreads();
  EXPECT_EQ(host.logMessages(), Lines{"startup: latest"});
  EXPECT_EQ(host.logText(), "0 v0.6.5 startup: latest\n");
}

TEST(UpdateGate, RefusedThreadReleasesTheFlag) {
  auto host_ = std::make_shared<FakeHost>();
  FakeHost& host = *host_;
  UpdateFlags flags;
  host.threadsRefused = true;
  maybeCheckUpdate(host_, flags, "startup", 0);
  // The flag is taken before the thread is requested, so a refusal has to give it back; otherwise
  // no later check could start.
  EXPECT_FALSE(flags.checking.load());
  host.threadsRefused = false;
  maybeCheckUpdate(host_, flags, "periodic", 0);
  EXPECT_EQ(host.threads.size(), 1u);
  host.threads.clear();  // the queued check holds the host: never run, it would keep it alive
}

TEST(UpdateTimer, FirstAfterFiveSecondsThenEverySixHoursDroppingBusyTicks) {
  auto host_ = std::make_shared<FakeHost>();
  FakeHost& host = *host_;
  UpdateFlags flags;
  const uint64_t start = host.now;
  // The loop has no end of its own; the fake host breaks it with StopTimer after four sleeps.
  host.sleepsBeforeStop = 4;
  // Check threads run while the timer sleeps, except that the "startup" check is still running
  // when the first "periodic" tick comes: that tick is dropped, not postponed.
  host.onSleep = [&] {
    // The list holds one entry during the second sleep, the first one after the startup check was
    // queued, so that check stays pending over the first periodic tick. It runs at the next sleep,
    // before the clock moves, which is why its line is stamped 5 + 21600.
    if (host.sleeps.size() != 1) host.runThreads();
  };
  EXPECT_THROW(runPeriodicUpdateChecks(host_, flags), StopTimer);
  EXPECT_EQ(host.sleeps, (std::vector<uint64_t>{5, 21600, 21600, 21600}));
  EXPECT_EQ(host.logText(), std::to_string(start + 5 + 21600) + " v0.6.5 startup: latest\n" +
                                std::to_string(start + 5 + 2 * 21600) + " v0.6.5 periodic: latest\n" +
                                std::to_string(start + 5 + 3 * 21600) + " v0.6.5 periodic: latest\n");
  // Four ticks came, startup and three periodic ones; the dropped one made no updater.
  EXPECT_EQ(host.updatersMade, 3);
}

TEST(UpdateCheckFlow, EveryOutcomeWritesItsLinesAndLeavesItsState) {
  const std::string found = "found 0.7.0 (current 0.6.5)";
  struct Case {
    const char* name;
    // Changes the script of a fresh host; what it leaves alone succeeds, except that the check
    // finds nothing newer and the user declines.
    std::function<void(FakeHost&)> arrange;
    Lines log;
    // Updater calls in order. The list ends with the step that failed, so a bad signature ends at
    // verify and install is not reached.
    Lines calls;
    size_t dialogs;
    int restarts;
    bool snoozed;
  } cases[] = {
      {"client cannot be built", [](FakeHost& h) { h.initFailure = kNoEndpoints; },
       {"periodic: updater init failed: Updater does not have any endpoints set."}, {}, 0, 0, false},
      {"check fails", [](FakeHost& h) { h.script.check = Err{"Could not fetch a valid release JSON from the remote"}; },
       {"periodic: check failed: Could not fetch a valid release JSON from the remote"}, {"check"}, 0, 0, false},
      {"no newer release", [](FakeHost&) {}, {"periodic: latest"}, {"check"}, 0, 0, false},
      {"user declines", [](FakeHost& h) { h.script.check = std::optional(newerRecord()); },
       {"periodic: " + found, "periodic: user chose later"}, {"check"}, 1, 0, true},
      {"download fails",
       [](FakeHost& h) {
         h.script.check = std::optional(newerRecord());
         h.userAnswer = true;
         h.script.download = Err{"`Download request failed with status: 404 Not Found`"};
       },
       {"periodic: " + found, "periodic: install failed: `Download request failed with status: 404 Not Found`"},
       {"check", "download"}, 1, 0, false},
      {"signature from another key",
       [](FakeHost& h) {
         h.script.check = std::optional(newerRecord());
         h.userAnswer = true;
         h.script.verify = Err{"The signature was created with a different key than the one provided"};
       },
       {"periodic: " + found,
        "periodic: install failed: The signature was created with a different key than the one provided"},
       {"check", "download", "verify"}, 1, 0, false},
      {"installer cannot start",
       [](FakeHost& h) {
         h.script.check = std::optional(newerRecord());
         h.userAnswer = true;
         h.script.install = Err{"invalid updater binary format"};
       },
       {"periodic: " + found, "periodic: install failed: invalid updater binary format"},
       {"check", "download", "verify", "install"}, 1, 0, false},
      {"install step returns",
       [](FakeHost& h) {
         h.script.check = std::optional(newerRecord());
         h.userAnswer = true;
       },
       {"periodic: " + found, "periodic: installed — restart"}, {"check", "download", "verify", "install"}, 1, 1,
       false},
  };
  for (auto& c : cases) {
    auto host_ = std::make_shared<FakeHost>();
    FakeHost& host = *host_;
    UpdateFlags flags;
    c.arrange(host);
    maybeCheckUpdate(host_, flags, "periodic", 0);
    host.runThreads();
    EXPECT_EQ(host.logMessages(), c.log) << c.name;
    EXPECT_EQ(host.script.calls, c.calls) << c.name;
    EXPECT_EQ(host.dialogs.size(), c.dialogs) << c.name;
    EXPECT_EQ(host.restarts, c.restarts) << c.name;
    EXPECT_FALSE(flags.checking.load()) << c.name;
    EXPECT_EQ(flags.lastCheckSecs.load(), host.now) << c.name;
    // Declining is what sets the snooze; the other outcomes leave it 0, so a failed download or
    // install may ask again at the next check.
    EXPECT_EQ(flags.snoozeUntilSecs.load(), c.snoozed ? host.now + kSnoozeSecs : 0u) << c.name;
  }
}

TEST(UpdateCheckFlow, SnoozeHidesTheDialogUntilItsSecond) {
  auto host_ = std::make_shared<FakeHost>();
  FakeHost& host = *host_;
  UpdateFlags flags;
  host.script.check = std::optional(newerRecord());
  // Declined: the snooze runs from the moment of the answer, not from the check's start.
  host.nowAfterAnswer = host.now + 300;
  maybeCheckUpdate(host_, flags, "show", kShowCheckIntervalSecs);
  host.runThreads();
  // host.now was moved 300 seconds on by the answer, so this end lies 300 seconds later than one
  // counted from the check's start.
  const uint64_t until = host.now + kSnoozeSecs;
  EXPECT_EQ(flags.snoozeUntilSecs.load(), until);
  // Switches the clock jump off, so later dialogs leave host.now as the test sets it.
  host.nowAfterAnswer = 0;

  host.now = until - 1;  // still in force: "found" then "snoozed", no dialog
  maybeCheckUpdate(host_, flags, "periodic", 0);
  host.runThreads();
  EXPECT_EQ(host.dialogs.size(), 1u);
  host.now = until;  // its end second: expired, the dialog comes again
  host.userAnswer = true;
  host.script.download = Err{"connection reset"};
  maybeCheckUpdate(host_, flags, "startup", 0);
  host.runThreads();
  EXPECT_EQ(host.dialogs.size(), 2u);
  EXPECT_EQ(flags.snoozeUntilSecs.load(), until);  // a failed install leaves the snooze alone
  EXPECT_EQ(host.logMessages(), (Lines{"show: found 0.7.0 (current 0.6.5)", "show: user chose later",
                                       "periodic: found 0.7.0 (current 0.6.5)", "periodic: snoozed (나중에)",
                                       "startup: found 0.7.0 (current 0.6.5)",
                                       "startup: install failed: connection reset"}));
}

TEST(UpdateCheckFlow, DialogTextsAndParent) {
  for (bool visible : {false, true}) {
    auto host_ = std::make_shared<FakeHost>();
    FakeHost& host = *host_;
    UpdateFlags flags;
    host.visible = visible;
    host.script.check = std::optional(newerRecord());
    // Ticks while the dialog is open are turned away and write nothing.
    host.duringDialog = [&] {
      maybeCheckUpdate(host_, flags, "periodic", 0);
      EXPECT_TRUE(host.threads.empty());
    };
    maybeCheckUpdate(host_, flags, "startup", 0);
    host.runThreads();
    ASSERT_EQ(host.dialogs.size(), 1u);
    const UpdateDialog& d = host.dialogs[0];
    EXPECT_EQ(d.title, "티브라 업데이트");
    EXPECT_EQ(d.message, "티브라 0.7.0 가 나왔습니다 (현재 0.6.5). 지금 설치할까요? 설치가 끝나면 앱이 다시 시작됩니다.");
    EXPECT_EQ(d.okLabel, "지금 설치");
    EXPECT_EQ(d.cancelLabel, "나중에");
    EXPECT_EQ(d.parentMain, visible);
    EXPECT_EQ(host.logMessages().size(), 2u);
  }
}

TEST(UpdateCheckFlow, AFlowThatBreaksOffStillReleasesTheFlag) {
  auto host_ = std::make_shared<FakeHost>();
  FakeHost& host = *host_;
  UpdateFlags flags;
  host.script.check = std::optional(newerRecord());
  host.duringDialog = [] { throw std::runtime_error("event loop gone"); };
  maybeCheckUpdate(host_, flags, "show", kShowCheckIntervalSecs);
  // The exception from the dialog ends the queued check but does not reach the test; the flag must
  // therefore be released on that way out too.
  host.runThreads();
  EXPECT_FALSE(flags.checking.load());
  host.logDirKnown = false;  // a log that cannot be written changes nothing in the flow
  host.duringDialog = nullptr;
  host.userAnswer = true;
  maybeCheckUpdate(host_, flags, "periodic", 0);
  host.runThreads();
  EXPECT_EQ(host.restarts, 1);
  // The found line was written before the dialog threw, and the second run, though it went through
  // to the restart, left none because its log folder was unknown.
  EXPECT_EQ(host.logMessages(), Lines{"show: found 0.7.0 (current 0.6.5)"});
}
