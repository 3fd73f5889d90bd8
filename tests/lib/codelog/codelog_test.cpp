// The given-dose log: double presses, ROSC once, undo and delete, retiming within the clock's span,
// count tails, the chart text, clock texts and the stored form with its 30-minute window.
#include <gtest/gtest.h>

#include "lib/codelog/codelog.h"

namespace tivra {
namespace {

constexpr double kMin = 60000;
// 14:00 in Korea (UTC+9) on an ordinary day.
constexpr double kT0 = static_cast<double>(1700000000000LL - 1700000000000LL % 86400000LL + 5 * 3600000LL);
const LocalOffset kKst = [](double) { return 540.0; };

CodeEvent ev(const char* kind, const char* text, std::optional<std::string> row = std::nullopt) {
  CodeEvent e;
  e.kind = kind;
  e.text = text;
  e.rowId = std::move(row);
  return e;
}

CodeLog arrestLog() {
  CodeLog log = newLog({"4세 · 18 kg", "소생 · 심정지", "arrest", "심정지 4세 18kg", false}, kT0);
  startClock(log, "arrest", kT0);
  return log;
}

TEST(CodeLog, DoublePressWithinOneSecondIsOnePress) {
  CodeLog log = arrestLog();
  EXPECT_TRUE(addEvent(log, ev("epi", "에피네프린 0.18 mg IV/IO", "A1-01"), kT0 + 10000));
  EXPECT_FALSE(addEvent(log, ev("epi", "에피네프린 0.18 mg IV/IO", "A1-01"), kT0 + 10999));
  EXPECT_EQ(countOf(log, "epi"), 1);
  EXPECT_TRUE(addEvent(log, ev("epi", "에피네프린 0.18 mg IV/IO", "A1-01"), kT0 + 12000));
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(eventTail(log, log.events[0]), "");
  EXPECT_EQ(eventTail(log, log.events[1]), " (2회)");
  // Another kind or row right after is not a double press.
  EXPECT_TRUE(addEvent(log, ev("amio", "아미오다론 90 mg IV/IO", "A1-02"), kT0 + 12100));
  EXPECT_EQ(log.seq, 3);
  EXPECT_EQ(log.savedAt, kT0 + 12100);
}

TEST(CodeLog, RoscOnceUntilUndone) {
  CodeLog log = arrestLog();
  ASSERT_TRUE(addEvent(log, ev("rosc", "ROSC"), kT0 + 13 * kMin));
  EXPECT_EQ(log.roscAt, kT0 + 13 * kMin);
  EXPECT_FALSE(addEvent(log, ev("rosc", "ROSC"), kT0 + 15 * kMin));
  EXPECT_EQ(eventTail(log, log.events[0]), " — 경과 13분");
  auto gone = undo(log, kT0 + 16 * kMin);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->kind, "rosc");
  EXPECT_FALSE(log.roscAt);
  EXPECT_TRUE(addEvent(log, ev("rosc", "ROSC"), kT0 + 17 * kMin));
}

TEST(CodeLog, UndoTakesTheLastPressedNotTheLatestInTime) {
  CodeLog log = arrestLog();
  addEvent(log, ev("shock", "제세동 36 J"), kT0 + 5 * kMin);
  addEvent(log, ev("epi", "에피네프린"), kT0 + 6 * kMin);
  retime(log, 2, -3 * kMin, kT0 + 6 * kMin);  // the epinephrine now stands before the shock
  EXPECT_EQ(log.events.front().kind, "epi");
  auto gone = undo(log, kT0 + 7 * kMin);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->kind, "epi");
  EXPECT_TRUE(removeEvent(log, 1, kT0 + 7 * kMin));
  EXPECT_FALSE(removeEvent(log, 1, kT0 + 7 * kMin));
  EXPECT_FALSE(undo(log, kT0 + 7 * kMin));
}

TEST(CodeLog, RetimeStaysBetweenTheStartAndNow) {
  CodeLog log = arrestLog();
  addEvent(log, ev("epi", "에피네프린"), kT0 + 30000);
  EXPECT_TRUE(retime(log, 1, -kMin, kT0 + kMin));
  EXPECT_EQ(log.events[0].at, kT0);  // not before the start
  EXPECT_TRUE(retime(log, 1, kMin, kT0 + 40000));
  EXPECT_EQ(log.events[0].at, kT0 + 40000);  // not after now
  EXPECT_FALSE(retime(log, 9, kMin, kT0 + kMin));
  // ROSC moves its time with it.
  addEvent(log, ev("rosc", "ROSC"), kT0 + 5 * kMin);
  retime(log, 2, -kMin, kT0 + 6 * kMin);
  EXPECT_EQ(log.roscAt, kT0 + 4 * kMin);
}

TEST(CodeLog, ClockStartsOnce) {
  CodeLog log = newLog({"", "경련", "seizure", "경련", false}, kT0);
  EXPECT_EQ(elapsedMs(log, kT0 + 5000), 0);
  EXPECT_TRUE(startClock(log, "seizure", kT0 + 1000));
  EXPECT_FALSE(startClock(log, "arrest", kT0 + 2000));
  EXPECT_EQ(log.clock, "seizure");
  EXPECT_EQ(elapsedMs(log, kT0 + 6000), 5000);
  EXPECT_EQ(elapsedMs(log, kT0), 0);  // never negative
}

TEST(CodeLog, ClockTexts) {
  struct Case {
    double ms;
    const char* text;
  } cases[] = {{0, "00:00"}, {999, "00:00"}, {61000, "01:01"}, {75 * kMin + 3000, "75:03"}, {-5000, "00:00"},
               {120000, "02:00"}};
  for (auto& c : cases) EXPECT_EQ(clockText(c.ms), c.text) << c.ms;
  EXPECT_EQ(hhmm(kT0, kKst), "14:00");
  EXPECT_EQ(hhmm(kT0 + 10 * 3600000 + 5 * kMin, kKst), "00:05");  // past midnight
  EXPECT_EQ(hhmm(kT0, [](double) { return 0.0; }), "05:00");
  EXPECT_EQ(minutesOf(20 * kMin - 1), 19);
}

TEST(CodeLog, ChartText) {
  CodeLog log = arrestLog();
  addEvent(log, ev("epi", "에피네프린 0.18 mg IV/IO (0.1 mg/mL 1.8 mL)", "A1-01"), kT0 + 2 * kMin);
  addEvent(log, ev("epi", "에피네프린 0.18 mg IV/IO (0.1 mg/mL 1.8 mL)", "A1-01"), kT0 + 6 * kMin);
  addEvent(log, ev("rosc", "ROSC"), kT0 + 15 * kMin);
  EXPECT_EQ(logText(log, kKst),
            "14:00 코드 시작 (4세 · 18 kg)\n"
            "14:02 에피네프린 0.18 mg IV/IO (0.1 mg/mL 1.8 mL)\n"
            "14:06 에피네프린 0.18 mg IV/IO (0.1 mg/mL 1.8 mL) (2회)\n"
            "14:15 ROSC — 경과 15분");
  // Without a clock: the patient and the situation; "given" records count per row.
  CodeLog given = newLog({"", "경련", "seizure", "경련", false}, kT0);
  addEvent(given, ev("given", "미다졸람 3.2 mg IM", "A3-02"), kT0 + kMin);
  addEvent(given, ev("given", "로라제팜 1.6 mg IV", "A3-03"), kT0 + 2 * kMin);
  EXPECT_EQ(logText(given, kKst), "경련\n14:01 미다졸람 3.2 mg IM\n14:02 로라제팜 1.6 mg IV");
  CodeLog seizure = newLog({"4세 · 16 kg", "경련", "seizure", "경련", false}, kT0);
  startClock(seizure, "seizure", kT0);
  EXPECT_EQ(logText(seizure, kKst), "14:00 경련 시계 시작 (4세 · 16 kg)");
}

TEST(CodeLog, StoredFormRoundTripsWithinThirtyMinutes) {
  CodeLog log = arrestLog();
  addEvent(log, ev("shock", "제세동 36 J", "A1-00"), kT0 + kMin);
  addEvent(log, ev("rosc", "ROSC"), kT0 + 2 * kMin);
  std::string text = serialize(log);
  auto back = restore(text, log.savedAt + 29 * kMin);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, log);
  // The clock of a restored log counts from its real start.
  EXPECT_EQ(clockText(elapsedMs(*back, log.savedAt + 29 * kMin)), "31:00");
  EXPECT_FALSE(restore(text, log.savedAt + 31 * kMin));
  EXPECT_TRUE(restore(text, log.savedAt - 59000));
  EXPECT_FALSE(restore(text, log.savedAt - 61000));  // saved in the future: a changed clock
}

TEST(CodeLog, BadStoredTextsAreIgnored) {
  const char* bad[] = {"", "{", "[]", "null", "{\"v\":2,\"events\":[],\"savedAt\":0}",
                       "{\"v\":1,\"events\":{},\"savedAt\":0}", "{\"v\":1,\"events\":[],\"savedAt\":\"0\"}",
                       "{\"v\":1,\"events\":[]}"};
  for (const char* t : bad) EXPECT_FALSE(restore(std::string(t), 0)) << t;
  EXPECT_FALSE(restore(std::nullopt, 0));
  // Malformed events are dropped; the rest of the log stands.
  auto log = restore(std::string("{\"v\":1,\"savedAt\":0,\"seq\":1,\"events\":[{\"id\":1,\"at\":5,\"kind\":\"epi\",\"text\":\"에피\"},"
                                 "{\"id\":\"x\",\"at\":1,\"kind\":\"epi\"},{\"id\":3,\"at\":2,\"kind\":\"boom\"},7,"
                                 "{\"id\":4,\"at\":1,\"kind\":\"given\",\"text\":\"a\",\"rowId\":\"R\"}]}"),
                     0);
  ASSERT_TRUE(log);
  ASSERT_EQ(log->events.size(), 2u);
  EXPECT_EQ(log->events[0].id, 4);  // sorted by time
  EXPECT_EQ(log->seq, 4);           // never below an id in use
}

}  // namespace
}  // namespace tivra
