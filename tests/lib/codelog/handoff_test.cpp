// The transfer note: patient and diagnosis, the grouped records with the CPR start and ROSC, and the
// request by situation in the adult wording where one exists.
#include <gtest/gtest.h>

#include "lib/codelog/handoff.h"

namespace tivra {
namespace {

// Checks the note that hands a patient over, built from a dose log. handoffLines gives the patient
// and diagnosis first, the timed records second and the request third; that request is the wording
// requestFor picks for the situation, with a closing phrase added. Logs are filled through newLog,
// startClock and addEvent.
constexpr double kMin = 60000;
// Taking off the remainder of a day leaves midnight UTC; five hours more is 05:00 UTC, which the
// 540-minute offset shows as 14:00.
constexpr double kT0 = static_cast<double>(1700000000000LL - 1700000000000LL % 86400000LL + 5 * 3600000LL);  // 14:00 KST
const LocalOffset kKst = [](double) { return 540.0; };

CodeEvent ev(const char* kind, const char* text) {
  CodeEvent e;
  e.kind = kind;
  e.text = text;
  return e;
}

TEST(Handoff, ArrestWithTwoEpinephrineDosesAndRosc) {
  CodeLog log = newLog({"4세 · 18 kg", "소생 · 심정지", "arrest", "심정지 4세 18kg", false}, kT0);
  startClock(log, "arrest", kT0);
  const char* epi = "에피네프린 0.18 mg IV/IO (0.1 mg/mL 1.8 mL)";
  addEvent(log, ev("epi", epi), kT0 + 2 * kMin);
  addEvent(log, ev("shock", "제세동 36 J"), kT0 + 3 * kMin);
  addEvent(log, ev("epi", epi), kT0 + 6 * kMin);
  auto lines = handoffLines(log, "에피네프린", kKst);
  EXPECT_EQ(lines[0], "4세 18 kg, 심정지");
  // The 14:06 dose joins the first one as ×2, so it reads ahead of the 14:03 shock. The CPR entry
  // comes from the started clock, not from an event.
  EXPECT_EQ(lines[1], "14:00 CPR, 14:02 에피네프린 0.18 mg IV/IO (0.1 mg/mL 1.8 mL) ×2(14:06), 14:03 제세동 36 J");
  EXPECT_EQ(lines[2], "중환자실 · 목표체온 관리 가능 여부 문의드립니다.");
  addEvent(log, ev("rosc", "ROSC"), kT0 + 15 * kMin);
  lines = handoffLines(log, "에피네프린", kKst);
  EXPECT_EQ(lines[0], "4세 18 kg, 심정지 → ROSC");
  EXPECT_TRUE(lines[1].ends_with(", 14:03 제세동 36 J → 14:15 ROSC")) << lines[1];
}

TEST(Handoff, NothingRecordedWritesTheSheetsFirstDoseAsATemplate) {
  CodeLog log = newLog({"", "경련", "seizure", "경련", true}, kT0);
  auto lines = handoffLines(log, "미다졸람 10 mg IM (2 mL)", kKst);
  EXPECT_EQ(lines[0], "경련");
  // With no event there is no time to print, so blanks stand in front of the passed-in dose.
  EXPECT_EQ(lines[1], "__:__ 미다졸람 10 mg IM (2 mL)");
  EXPECT_EQ(lines[2], "입원 가능 여부 문의드립니다.");
}

// Seizure is listed under both flags because its wording differs between child and adult.
TEST(Handoff, RequestBySituation) {
  struct Case {
    const char* sit;
    bool adult;
    const char* request;
  } cases[] = {{"seizure", false, "소아신경 · PICU 입원 가능 여부"},
               {"seizure", true, "입원 가능 여부"},
               {"arrest", true, "중환자실 · 목표체온 관리 가능 여부"},
               {"anaphylaxis", false, "2상 반응 관찰 입원"},
               {"shock", true, "중환자실 입원"},
               {"tox", false, "해독제 지속 · 입원 가능 여부"},
               {"trauma", false, "권역외상센터(수술 · 색전술)"},
               {"neonate", false, "NICU 전원"},
               {"drug", false, "전원 가능 여부"},
               {"order", true, "전원 가능 여부"}};
  for (auto& c : cases) EXPECT_EQ(requestFor(c.sit, c.adult), c.request) << c.sit;
}

}  // namespace
}  // namespace tivra
