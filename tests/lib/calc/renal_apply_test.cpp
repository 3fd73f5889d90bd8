/*
 * Checks applyRenal, which lays a kidney adjustment over a regimen and returns the changed copy.
 * An adjustment can point to another regimen of the same drug by id, or change dose, frequency and
 * limits directly. The first test covers the reference and the choice between two frequencies; the
 * second covers the direct changes, one kind at a time and then combined. The input regimen is
 * reused between calls, so it must stay unchanged.
 */
#include "lib/calc/renal_apply.h"

#include <gtest/gtest.h>

using namespace tivra;

namespace {

// The id is also what regimenRef looks up. An omitted interval is an empty range, which means that
// none is given.
Regimen reg(const char* id, NumRange mg, NumRange times, NumRange interval = {}) {
  Regimen r;
  r.id = id;
  r.label = id;
  r.mg_per_dose = mg;
  r.times_per_day = times;
  r.interval_h = interval;
  return r;
}

// The tests pick some of these by position, so a new regimen belongs at the end of the list.
Drug drug() {
  Drug d;
  d.id = "d";
  d.regimens = {reg("bid", NumRange::of(500), NumRange::of(2)), reg("qd", NumRange::of(250), NumRange::of(1)),
                reg("tid", NumRange::of(250), NumRange::of(3)), reg("q12", NumRange::of(300), {}, NumRange::of(12)),
                reg("none", NumRange::of(100), {})};
  d.regimens[1].max_times_per_day = 1;
  return d;
}

}  // namespace

// The dose comes from the referenced regimen, but the less frequent of the two schedules is kept.
// A tie keeps the given one: every 12 hours is 24 / 12 = 2 times, no less than twice daily, so the
// interval is dropped.
TEST(ApplyRenal, ReferencedRegimenAndItsFrequency) {
  Drug d = drug();
  Regimen bid = d.regimens[0];
  bid.max_times_per_day = 2;
  struct { const char* ref; double mg; NumRange times, interval; OptNum maxTimes; } cases[] = {
      {"qd", 250, NumRange::of(1), {}, 1},                 // less frequent: its own once daily stays
      {"tid", 250, NumRange::of(2), {}, 2},                // the given twice daily stays
      {"q12", 300, NumRange::of(2), {}, 2},                // every 12 h is not less frequent than twice daily
      {"nothing", 500, NumRange::of(2), {}, 2},            // an unknown id changes nothing
  };
  for (auto& c : cases) {
    RenalRx rx;
    rx.regimenRef = c.ref;
    Regimen out = applyRenal(bid, rx, d);
    EXPECT_EQ(out.mg_per_dose, NumRange::of(c.mg)) << c.ref;
    EXPECT_EQ(out.times_per_day, c.times) << c.ref;
    EXPECT_EQ(out.interval_h, c.interval) << c.ref;
    EXPECT_EQ(out.max_times_per_day, c.maxTimes) << c.ref;
  }
  // A given regimen without any frequency keeps the referenced one's.
  RenalRx rx;
  rx.regimenRef = "tid";
  EXPECT_EQ(applyRenal(d.regimens[4], rx, d).times_per_day, NumRange::of(3));
  // A given interval of 12 h (twice a day) against a once-daily reference: once daily.
  rx.regimenRef = "qd";
  EXPECT_EQ(applyRenal(d.regimens[3], rx, d).times_per_day, NumRange::of(1));
  EXPECT_EQ(bid.mg_per_dose, NumRange::of(500));  // the stored regimen is untouched
}

TEST(ApplyRenal, DoseFrequencyAndCaps) {
  Drug d = drug();
  Regimen r = reg("x", NumRange::of(250, 500), NumRange::of(3, 4));
  r.max_times_per_day = 4;
  r.titration = {TitrationStep{NumRange::of(100), 2, {}, {}}};
  r.age_bands = {AgeBand{"b", {}, {}, {}, {}, NumRange::of(100, 200), NumRange::of(3)}};
  r.max_mg_per_dose = 400;
  r.max_mg_per_day_by_age = {AgeMaxRow{0, 100, 900}};
  r.duration_days = NumRange::of(7, 14);
  r.first_dose = 750;
  r.mg_per_kg_dose = NumRange::of(10, 15);

  // A fraction scales every per-dose amount shown: the range, the loading dose, the per-kg dose,
  // the age bands and the titration steps. Missing one would leave a full dose on that path.
  RenalRx frac;
  frac.doseFraction = 0.5;
  Regimen out = applyRenal(r, frac, d);
  EXPECT_EQ(out.mg_per_dose, NumRange::of(125, 250));
  EXPECT_EQ(out.first_dose, 375);
  EXPECT_EQ(out.mg_per_kg_dose, NumRange::of(5, 7.5));
  EXPECT_EQ(out.age_bands[0].mg_per_dose, NumRange::of(50, 100));
  EXPECT_EQ(out.titration[0].mg_per_dose, NumRange::of(50));
  frac.doseFraction = 1.0 / 3;  // through the milligram grid: 83.333… → 83.3
  EXPECT_EQ(applyRenal(r, frac, d).mg_per_dose, NumRange::of(83.3, 166.7));

  RenalRx interval;
  // At least 12 hours between doses allows 24 / 12 = 2 a day, so 3~4 times and the maximum of 4
  // both drop to 2.
  interval.minIntervalH = 12;
  out = applyRenal(r, interval, d);
  EXPECT_EQ(out.times_per_day, NumRange::of(2, 2));
  EXPECT_EQ(out.max_times_per_day, 2);
  Regimen q8 = reg("q8", NumRange::of(100), {}, NumRange::of(6, 8));
  out = applyRenal(q8, interval, d);
  // Both ends were below the minimum interval, so both are raised to it.
  EXPECT_EQ(out.interval_h, NumRange::of(12, 12));
  EXPECT_EQ(out.max_times_per_day, 2);  // absent counts as unlimited

  RenalRx all;
  all.mgPerDose = NumRange::of(250);
  all.timesPerDay = NumRange::of(1);
  all.firstDose = 500;
  all.maxMgPerDose = 600;  // higher than the stored 400: the smaller wins
  all.maxMgPerDay = 1000;
  all.maxDurationDays = 10;
  out = applyRenal(r, all, d);
  EXPECT_EQ(out.mg_per_dose, NumRange::of(250));
  // A replaced dose must also remove the titration, whose steps would otherwise bring back the old
  // amounts.
  EXPECT_TRUE(out.titration.empty());
  EXPECT_EQ(out.times_per_day, NumRange::of(1));
  // The old maximum of 4 a day belonged to the replaced frequency and goes with it.
  EXPECT_FALSE(out.max_times_per_day.has_value());
  EXPECT_EQ(out.age_bands[0].times_per_day, NumRange::of(1));
  EXPECT_EQ(out.first_dose, 500);
  EXPECT_EQ(out.max_mg_per_dose, 400);
  EXPECT_EQ(out.max_mg_per_day, 1000);
  // The age rows have to go because regimenAtAge would put their 900 mg in place of the new
  // maximum.
  EXPECT_TRUE(out.max_mg_per_day_by_age.empty());
  // Only the end beyond the limit is cut; the lower end of 7 days stays.
  EXPECT_EQ(out.duration_days, NumRange::of(7, 10));

  RenalRx every;
  every.intervalH = NumRange::of(24, 48);
  out = applyRenal(r, every, d);
  EXPECT_EQ(out.interval_h, NumRange::of(24, 48));
  // A new interval is the only frequency left, so the times and their maximum are cleared.
  EXPECT_FALSE(out.times_per_day.present());
  EXPECT_FALSE(out.max_times_per_day.has_value());
}
