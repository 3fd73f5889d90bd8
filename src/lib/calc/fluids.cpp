// Maintenance, bolus, potassium and burns fluid arithmetic.
#include "lib/calc/fluids.h"

#include <algorithm>

#include "lib/text/jsnum.h"

namespace tivra {

// Computes fluid volumes and rates from body weight for maintenance, boluses and burns, and checks
// a potassium mixture against its limits. The calculators stand alone, except that
// maintenanceFluid takes a child's daily volume from hollidaySegarMlPerDay. That function charges
// 100, 50 and 20 mL/kg for successive weight bands, so 25 kg gives 1000 + 500 + 100 = 1600 mL.
double hollidaySegarMlPerDay(double w) {
  return 100 * std::min(w, 10.0) + 50 * std::min(std::max(w - 10, 0.0), 10.0) + 20 * std::max(w - 20, 0.0);
}

MaintenanceFluid maintenanceFluid(double w, const MaintenanceOptions& o) {
  MaintenanceFluid r;
  // Written as a negation so that NaN is blocked along with zero and negative weights.
  if (!(w > 0)) {
    r.blocked = "체중을 넣으세요";
    return r;
  }
  r.adult = o.adult;
  Pair raw;
  if (o.adult) {
    raw = o.low ? Pair{20 * w, 25 * w} : Pair{25 * w, 30 * w};
    r.mmolPerDay = jsRound(w);
  } else {
    if (o.ageDays && *o.ageDays < 28) {
      r.blocked = "28일 미만 신생아는 계산하지 않음 (NICE NG29 대상 밖)";
      return r;
    }
    double day = hollidaySegarMlPerDay(w);
    raw = o.restrict ? Pair{day * 0.5, day * 0.8} : Pair{day, day};
  }
  r.mlPerDay = {jsRound(raw.first), jsRound(raw.second)};
  r.mlPerHour = {round1(raw.first / 24), round1(raw.second / 24)};
  if (!o.adult) {
    bool male = o.sex && *o.sex == "M", female = o.sex && *o.sex == "F";
    // The upper end of the range is tested. An unknown sex uses the lower limit of 2000, and the
    // text then names both limits.
    if (r.mlPerDay.second >= (male ? 2500 : 2000)) {
      std::string limit = female ? "여자 2,000" : male ? "남자 2,500" : "여자 2,000 · 남자 2,500";
      r.warn = "24시간 " + limit + " mL 넘게 필요한 일은 드묾 (NICE NG29 1.4.1)";
    }
  }
  return r;
}

FluidBolus fluidBolusMl(double w) {
  double ml = jsRound(10 * w);
  if (ml > 500) return {500, true};
  return {ml, false};
}

KclCheck kclMixCheck(double mEqPerL, double mlPerHour) {
  KclCheck r;
  r.mEqPerHour = round1(mEqPerL * mlPerHour / 1000);
  // Builds on the rounded hourly figure: 40 mEq/L at 80 mL/h gives 3.2 mEq/h and 77 mEq a day.
  r.mEqPerDay = jsRound(r.mEqPerHour * 24);
  if (mEqPerL > 40) r.issues.push_back("농도 " + jsString(round1(mEqPerL)) + " mEq/L — 허가 40 mEq/L 이하");
  if (r.mEqPerHour > 20) r.issues.push_back("시간당 " + jsString(r.mEqPerHour) + " mEq — 허가 20 mEq/h 이하");
  if (r.mEqPerDay > 100)
    r.issues.push_back("24시간이면 " + jsString(r.mEqPerDay) + " mEq — 허가 1일 100 mEq 이하");
  return r;
}

BurnFluid burnFluid(double w, double tbsa, bool electrical) {
  BurnFluid r;
  r.child = w <= 30;
  // The electrical factor overrides the child and adult ones. An adult of 70 kg with 20 % burned
  // gets 2 × 70 × 20 = 2800 mL, of which 1400 mL run in the first 8 hours at 175 mL/h.
  r.mlPerKgPct = electrical ? 4 : r.child ? 3 : 2;
  r.total = jsRound(r.mlPerKgPct * w * tbsa);
  r.first8 = jsRound(r.total / 2);
  // Taken by subtraction so that both parts add up to the total even when it is odd.
  r.next16 = r.total - r.first8;
  r.rateFirst8 = round1(r.first8 / 8);
  r.rateNext16 = round1(r.next16 / 16);
  if (electrical) r.urineMlH = {round1(w), round1(1.5 * w)};
  else if (r.child) r.urineMlH = {round1(w), round1(w)};
  else r.urineMlH = {round1(std::max(30.0, 0.5 * w)), round1(std::max(50.0, 0.5 * w))};
  r.belowThreshold = tbsa < (r.child ? 10 : 20);
  return r;
}

}  // namespace tivra
