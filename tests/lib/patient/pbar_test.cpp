// The patient bar's tokens and guard colours, and the remaining patient's ten-minute expiry with
// an injected clock.
#include "lib/patient/pbar.h"

#include <gtest/gtest.h>

#include "../sheet/shipped.h"

using namespace tivra;
using namespace sheet_fixture;

namespace {
// Tokens are joined with a bar and a flag follows in brackets, so a flagged weight reads "60 kg
// 확인(red)". One string then checks text, order and colour together.
std::string texts(const std::vector<PbarToken>& ts) {
  std::string out;
  for (const auto& t : ts) out += (out.empty() ? "" : "|") + t.text + (t.flag ? "(" + *t.flag + ")" : "");
  return out;
}
// Only the fields that the resolver needs here are copied; kidney values, height and pregnancy
// reach the bar through the remaining patient itself.
SheetPatient resolved(const RemainingPatient& pat, bool confirmed = false) {
  PatientInput in;
  // The test is for presence, so an age of 0 is passed on and not lost.
  in.ageMonths = pat.ageMonths ? OptNum(*pat.ageMonths) : std::nullopt;
  in.ageDays = pat.ageDays ? OptNum(*pat.ageDays) : std::nullopt;
  in.neonateWord = pat.neonateWord;
  in.weightKg = pat.weightKg;
  in.sex = pat.sex;
  in.weightConfirmed = confirmed;
  return resolvePatient(in, &*shipped().growth);
}
PbarTokens tokens(const RemainingPatient& pat, bool confirmed = false, OptNum crcl = std::nullopt, bool fold = false) {
  return pbarTokens(pbarInputOf(pat, resolved(pat, confirmed), crcl), fold);
}
}  // namespace

// Only one kidney figure is shown: a given eGFR comes before creatinine, and a computed CrCl
// replaces the raw value. Creatinine itself appears when neither is there.
TEST(PbarTokens, Table) {
  struct Case {
    RemainingPatient pat;
    bool confirmed;
    OptNum crcl;
    const char *shown, *hidden;
  } cases[] = {
      {{}, false, {}, "", ""},
      {{.ageMonths = 48, .weightKg = 16, .sex = "M"}, false, {}, "4세|16 kg", "남"},
      {{.ageMonths = 48}, false, {}, "4세|16 kg 추정", ""},  // estimated: never flagged
      {{.ageMonths = 48, .weightKg = 60}, false, {}, "4세|60 kg 확인(red)", ""},
      {{.ageMonths = 48, .weightKg = 60}, true, {}, "4세|60 kg(orange)", ""},  // confirmed red shows orange
      {{.ageMonths = 48, .weightKg = 22}, false, {}, "4세|22 kg(orange)", ""},
      {{.ageMonths = 480, .weightKg = 151}, false, {}, "40세|151 kg 확인(red)", ""},
      {{.ageDays = 3, .weightKg = 3.2}, false, {}, "생후 3일|3.2 kg", ""},
      {{.neonateWord = true}, false, {}, "신생아", ""},
      {{.weightKg = 70, .scr = 1.2}, false, 62.5, "70 kg|CrCl 62.5", ""},
      {{.weightKg = 70, .scr = 1.2, .egfr = 40, .dialysis = true}, false, {}, "70 kg|eGFR 40 · 투석", ""},
      {{.scr = 1.2}, false, {}, "Cr 1.2", ""},
      {{.dialysis = true}, false, {}, "투석", ""},
      {{.heightCm = 170, .pregnant = true, .lactating = true, .gestWeeks = 12}, false, {}, "", "임신 12주|수유|키 170 cm"},
      {{.pregnant = true}, false, {}, "", "임신"},
  };
  for (const auto& c : cases) {
    PbarTokens t = tokens(c.pat, c.confirmed, c.crcl);
    EXPECT_EQ(texts(t.shown), c.shown);
    EXPECT_EQ(texts(t.hidden), c.hidden);
  }
  // Folding moves the kidney token to the hidden list, ahead of the sex, while age and weight stay
  // in view.
  PbarTokens folded = tokens({.ageMonths = 960, .weightKg = 70, .sex = "F", .crcl = 45}, false, {}, true);
  EXPECT_EQ(texts(folded.shown), "80세|70 kg");
  EXPECT_EQ(texts(folded.hidden), "CrCl 45|여");
  // Index 1 is the weight, here estimated from the age, and the token must carry that mark as well
  // as the text.
  EXPECT_TRUE(tokens({.ageMonths = 48}).shown[1].estimated);
}

TEST(PatientClock, TenMinutesWithoutUse) {
  // Times are plain milliseconds handed in by the test, so nothing waits on a real clock.
  const double t0 = 1'000'000;
  PatientClock clock;
  PbarInput empty;
  clock.drawn(empty, t0);
  EXPECT_FALSE(clock.patientAt);
  EXPECT_FALSE(clock.due(t0 + 10 * PATIENT_TTL_MS, false));  // no patient: nothing to expire

  PbarInput pt = pbarInputOf({.ageMonths = 48, .weightKg = 16}, resolved({.ageMonths = 48, .weightKg = 16}), {});
  clock.drawn(pt, t0);
  EXPECT_EQ(clock.patientAt, t0);
  // A redraw does not count as use; otherwise a screen that repaints itself would keep the patient
  // forever.
  clock.drawn(pt, t0 + 5000);  // the same input: the clock keeps running
  EXPECT_EQ(clock.patientAt, t0);
  EXPECT_FALSE(clock.due(t0 + 599'000, false));
  clock.used(t0 + 599'000);  // a key at 9 min 59 s restarts the clock
  EXPECT_FALSE(clock.due(t0 + 600'000, false));
  // One millisecond before the limit is still in time, and the limit itself is due.
  EXPECT_FALSE(clock.due(t0 + 599'000 + 599'999, false));
  EXPECT_TRUE(clock.due(t0 + 599'000 + 600'000, false));
  EXPECT_FALSE(clock.due(t0 + 599'000 + 600'000, true));  // never while the code clock runs or logs

  PbarInput heavier = pbarInputOf({.weightKg = 17}, resolved({.weightKg = 17}), {});
  clock.drawn(heavier, t0 + 700'000);  // a changed value restarts it
  EXPECT_EQ(clock.patientAt, t0 + 700'000);
  // Drawing an empty patient clears the start time, and the use that follows must not start it
  // again.
  clock.drawn(empty, t0 + 710'000);
  EXPECT_FALSE(clock.patientAt);
  clock.used(t0 + 720'000);
  EXPECT_FALSE(clock.patientAt);

  // No start time never expires, however late it is, while a start at 0 is a real time and does.
  EXPECT_FALSE(patientExpired(std::nullopt, 1e15));
  EXPECT_TRUE(patientExpired(0, PATIENT_TTL_MS));
  EXPECT_FALSE(patientExpired(0, PATIENT_TTL_MS - 1));
}
