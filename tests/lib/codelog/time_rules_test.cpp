// What the clock reads from a sheet's lines and where its bar and warnings stand: the CPR cycle
// from the last shock, the epinephrine interval, the amiodarone maximum and the seizure marks.
#include <gtest/gtest.h>

#include "lib/codelog/time_rules.h"

namespace tivra {
namespace {

// Checks the timing help beside a running clock. timeRules and amioMax read numbers out of the
// sheet's lines: the CPR cycle, the epinephrine interval, the seizure marks and the amiodarone
// maximum. cycleInfo, epiInfo and amioDone then set such numbers against the events in a log, and
// cycleText words the cycle. The log must have its clock started first, as started() does; times
// are in milliseconds, while rules are in minutes.
constexpr double kMin = 60000;
constexpr double kT0 = 1000000;

// The last three arguments share one type, so swapping them compiles but puts the wording in a
// field where the rule may not look. The route is fixed here; a test that needs another sets it
// afterwards.
PrepLine line(const char* id, const char* kind, const char* item, OptText repeat = std::nullopt,
              OptText note = std::nullopt, OptText text = std::nullopt) {
  PrepLine l;
  l.rowId = id;
  l.kind = kind;
  l.item = item;
  l.route = "IV/IO";
  l.repeat = std::move(repeat);
  l.note = std::move(note);
  l.text = std::move(text);
  return l;
}

CodeLog started() {
  CodeLog log = newLog({"", "소생 · 심정지", "arrest", "심정지", false}, kT0);
  startClock(log, "arrest", kT0);
  return log;
}

CodeEvent shock() {
  CodeEvent e;
  e.kind = "shock";
  e.text = "제세동";
  return e;
}

TEST(TimeRules, ArrestSheetCycleAndEpinephrineInterval) {
  std::vector<PrepLine> lines = {line("info-cpr", "info", "가슴압박", std::nullopt, std::nullopt, "1분마다 압박자 교대"),
                                 line("A1-01", "push", "에피네프린 IV/IO", "3–5분마다"),
                                 line("A1-00", "energy", "제세동 (VF/무맥 VT)", "2분 CPR 후 리듬 확인")};
  TimeRules r = timeRules(lines);
  EXPECT_EQ(r.cycleMin, 2);  // the energy line comes before a text line
  ASSERT_TRUE(r.epi);
  EXPECT_EQ(r.epi->from, 3);
  EXPECT_EQ(r.epi->to, 5);
  // This drops the energy line only because it stands last, and it leaves the epinephrine line at
  // index 1 for the edits below.
  lines.pop_back();
  EXPECT_EQ(timeRules(lines).cycleMin, 1);  // without an energy line: the compressor swap
  lines[1].repeat = "3 - 5분마다";             // a hyphen and spaces
  EXPECT_EQ(timeRules(lines).epi->to, 5);
  lines[1].route = "ETT";                     // the tube route is not the epinephrine line
  EXPECT_FALSE(timeRules(lines).epi);
  EXPECT_FALSE(timeRules({}).cycleMin);
}

TEST(TimeRules, SeizureMarksShareAMinuteAndSortByMinute) {
  std::vector<PrepLine> lines = {
      line("E-04", "im", "미다졸람 10 mg 근주"),
      line("S-2", "bolusOver", "레비티라세탐 (2차, 성인)", std::nullopt, "2차 (20–40분)"),
      line("S-1", "info", "벤조디아제핀 반복", std::nullopt, std::nullopt, "경련이 계속되면 5분 뒤 1회 더"),
      line("S-3", "bolusOver", "포스페니토인 (2차)", std::nullopt, "2차 ( 20 - 40 분 )"),
      line("S-4", "push", "로라제팜", "5분 뒤 1회 더")};
  // S-1 gives 5 minutes in its text and S-4 in its repeat, so they share a mark labelled by the
  // first. S-2 and S-3 write 20–40 differently but both count from 20. E-04 names no time and
  // joins no mark.
  TimeRules r = timeRules(lines);
  ASSERT_EQ(r.marks.size(), 2u);
  EXPECT_EQ(r.marks[0].minute, 5);
  EXPECT_EQ(r.marks[0].label, "벤조디아제핀 반복");
  EXPECT_EQ(r.marks[0].rowIds, (std::vector<std::string>{"S-1", "S-4"}));
  EXPECT_EQ(r.marks[1].minute, 20);
  EXPECT_EQ(r.marks[1].label, "2차 약");
  EXPECT_EQ(r.marks[1].rowIds, (std::vector<std::string>{"S-2", "S-3"}));
}

TEST(TimeRules, AmiodaroneMaximumFromRepeatAndItem) {
  std::vector<PrepLine> child = {line("A1-02", "push", "아미오다론 (VF/무맥 VT)", "최대 3회"),
                                 line("A1-02b", "push", "아미오다론 2 · 3차")};
  std::vector<PrepLine> adult = {line("E-02", "push", "아미오다론 1차 300 mg"), line("E-02b", "push", "아미오다론 2차 150 mg")};
  EXPECT_EQ(amioMax(child), 3);
  // The adult lines have no repeat text, so the 2 comes from the highest ordinal among the items.
  EXPECT_EQ(amioMax(adult), 2);
  std::vector<PrepLine> both = adult;
  both.insert(both.end(), child.begin(), child.end());
  EXPECT_EQ(amioMax(both), 3);
  EXPECT_FALSE(amioMax({line("A1-01", "push", "에피네프린 IV/IO", "최대 3회")}));

  CodeLog log = started();
  EXPECT_FALSE(amioDone(log, 2));
  CodeEvent a;
  a.kind = "amio";
  addEvent(log, a, kT0 + kMin);
  addEvent(log, a, kT0 + 5 * kMin);
  EXPECT_TRUE(amioDone(log, 2));
  // Without a known maximum the drug is not reported as done, however many doses are logged.
  EXPECT_FALSE(amioDone(log, std::nullopt));
  undo(log, kT0 + 6 * kMin);
  EXPECT_FALSE(amioDone(log, 2));  // undoing opens it again
}

TEST(CycleInfo, RestartsAtTheLastShockAndReturnsWhenItGoes) {
  CodeLog log = started();
  // 130 s is one full 120 s cycle plus 10 s, so this is the second cycle with 110 s left.
  CycleInfo c = cycleInfo(log, kT0 + 130000, 2);  // 02:10 without a shock
  EXPECT_EQ(cycleText(c, 2), "2분 주기 2번째 · 01:50 남음");
  addEvent(log, shock(), kT0 + 130000);
  c = cycleInfo(log, kT0 + 130000, 2);
  EXPECT_TRUE(c.fromShock);
  EXPECT_EQ(c.frac, 0);
  EXPECT_EQ(cycleText(c, 2), "충격 뒤 첫 2분 · 02:00 남음");
  // Counting from the shock, 150 s is 30 s into the second cycle, which leaves 90 s.
  EXPECT_EQ(cycleText(cycleInfo(log, kT0 + 130000 + 150000, 2), 2), "충격 뒤 2번째 2분 · 01:30 남음");
  EXPECT_DOUBLE_EQ(cycleInfo(log, kT0 + 130000 + 30000, 2).frac, 0.25);
  // The shock is the first event of a fresh log, so its id is 1. Once it is gone, the count must
  // run from the clock's start again.
  removeEvent(log, 1, kT0 + 131000);
  EXPECT_EQ(cycleText(cycleInfo(log, kT0 + 130000, 2), 2), "2분 주기 2번째 · 01:50 남음");
}

TEST(EpiInfo, DueFromTheIntervalStartLateFromItsEnd) {
  CodeLog log = started();
  EpiInterval rule{3, 5};
  // Ten minutes without a dose is still "none": the interval is measured from a dose, not from the
  // clock's start.
  EXPECT_EQ(epiInfo(log, kT0 + 10 * kMin, rule).level, "none");
  CodeEvent e;
  e.kind = "epi";
  addEvent(log, e, kT0 + kMin);
  struct Case {
    double after;
    const char* level;
  } cases[] = {{0, "ok"}, {3 * kMin - 1, "ok"}, {3 * kMin, "due"}, {5 * kMin - 1, "due"}, {5 * kMin, "late"}};
  // Each limit is tried one millisecond early and exactly on time, so a change between "less than"
  // and "at most" would show.
  for (auto& c : cases) EXPECT_EQ(epiInfo(log, kT0 + kMin + c.after, rule).level, c.level) << c.after;
  EXPECT_EQ(epiInfo(log, kT0 + 20 * kMin, std::nullopt).level, "ok");
  EXPECT_EQ(epiInfo(log, kT0 + 4 * kMin, rule).sinceMs, 3 * kMin);
}

}  // namespace
}  // namespace tivra
