// resolvePatient and the growth-chart weight guard.
#include "lib/patient/patient.h"

#include <algorithm>
#include <vector>

#include "lib/calc/patient.h"

namespace tivra {

// Cycles 세, 개월, 일 and back to 세; an unknown or empty unit also gives 세.
std::string nextAgeUnit(std::string_view unit) {
  if (unit == "세") return "개월";
  if (unit == "개월") return "일";
  return "세";
}

double ageToMonths(double value, std::string_view unit) {
  if (unit == "세") return value * 12;
  if (unit == "일") return value / DAYS_PER_MONTH;
  return value;
}

namespace {
struct Percentiles {
  double p3, p97;
};
// P3 and P97 at the age: a listed month, or linear between two; none outside the chart.
std::optional<Percentiles> readChart(const std::vector<GrowthRow>& rows, double age) {
  // Rows must be sorted by ascending month, since the first and last row serve as the chart's
  // limits.
  if (rows.empty() || age < rows.front().month || age > rows.back().month) return std::nullopt;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].month == age) return Percentiles{rows[i].p3, rows[i].p97};
    if (i + 1 < rows.size() && rows[i].month < age && age < rows[i + 1].month) {
      const GrowthRow &a = rows[i], &b = rows[i + 1];
      // f is the share of the way from row a to row b: age 2.5 between months 2 and 3 gives 0.5,
      // so P3 values of 4 and 5 read as 4.5.
      double f = (age - a.month) / (b.month - a.month);
      return Percentiles{a.p3 + (b.p3 - a.p3) * f, a.p97 + (b.p97 - a.p97) * f};
    }
  }
  return std::nullopt;
}
}  // namespace

// With a sex other than "M" or "F" both charts are read and the wider band is kept: the lower P3
// and the higher P97. One chart that covers the age is enough.
std::optional<GrowthGuard> weightGuard(const GrowthTable* growth, OptNum ageMonths, OptNum kg, const OptText& sex) {
  if (!growth || !ageMonths || !kg || !(*kg > 0)) return std::nullopt;
  std::vector<const std::vector<GrowthRow>*> charts;
  if (sex == "M") charts = {&growth->M};
  else if (sex == "F") charts = {&growth->F};
  else charts = {&growth->M, &growth->F};
  std::optional<Percentiles> band;
  for (auto* c : charts) {
    auto p = readChart(*c, *ageMonths);
    if (!p) continue;
    if (!band) band = p;
    else band = Percentiles{std::min(band->p3, p->p3), std::max(band->p97, p->p97)};
  }
  if (!band) return std::nullopt;
  GrowthGuard g;
  g.p3 = band->p3;
  g.p97 = band->p97;
  // With P3 10 and P97 20, red starts below 8 and above 24, and orange fills the gaps from 8 to 10
  // and from 20 to 24. Weights of exactly 10 or 20 are "ok".
  g.redLo = band->p3 * 0.8;
  g.redHi = band->p97 * 1.2;
  g.level = (*kg < g.redLo || *kg > g.redHi) ? "red" : (*kg < g.p3 || *kg > g.p97) ? "orange" : "ok";
  return g;
}

// The order matters: age is settled first because the weight estimate and the growth guard need
// it, and the adult and neonate marks then use both age and weight.
SheetPatient resolvePatient(const PatientInput& in, const GrowthTable* growth) {
  SheetPatient p;
  p.ageMonths = in.ageMonths;
  if (!p.ageMonths && in.age) p.ageMonths = ageToMonths(in.age->value, in.age->unit);
  p.ageDays = in.ageDays;
  if (!p.ageDays && in.age && in.age->unit == "일") p.ageDays = in.age->value;
  // Reached with days only when neither months nor an age with a unit was given.
  if (!p.ageMonths && p.ageDays) p.ageMonths = *p.ageDays / DAYS_PER_MONTH;
  // An age in days replaces the word in the label, but the typed word still counts for the neonate
  // mark below.
  p.neonateWord = in.neonateWord && !p.ageDays;
  if (in.weightKg && *in.weightKg > 0) {
    p.weightKg = in.weightKg;
    p.weightSource = "실측";
    p.guard = weightGuard(growth, p.ageMonths, p.weightKg, in.sex);
  } else if (p.ageMonths) {
    // The estimate may give nothing, and the weight then stays absent. An estimated weight gets no
    // growth-chart guard.
    if (auto est = estimateWeightKg(p.ageMonths)) {
      p.weightKg = est;
      p.weightSource = "추정";
      p.estimateNote = "APLS 공식";
    }
  }
  if (p.neonateWord) p.ageLabel = "신생아";
  else if (p.ageMonths) p.ageLabel = formatPatientAge(AgeWords{p.ageMonths, p.ageDays, false});
  p.sex = in.sex;
  if (in.heightCm && *in.heightCm > 0) p.heightCm = in.heightCm;
  p.adult = isAdultPatient(p.ageMonths, p.weightKg);
  // Days decide when known; months are converted only without them. 0.9 months is about 27.4 days
  // and counts, 1 month is about 30.4 and does not.
  bool youngByDays = (p.ageDays && *p.ageDays <= NEONATE_MAX_DAYS) ||
                     (!p.ageDays && p.ageMonths && *p.ageMonths * DAYS_PER_MONTH <= NEONATE_MAX_DAYS);
  // The adult mark overrules the word, the age and the low weight alike.
  p.neonate = !p.adult && (in.neonateWord || youngByDays || (p.weightKg && *p.weightKg < NEONATE_MAX_KG));
  // This limit needs no age or chart and overrides the chart's level, for estimated weights too.
  if (p.weightKg && *p.weightKg > IMPLAUSIBLE_KG) p.weightGuard = "red";
  else if (p.guard) p.weightGuard = p.guard->level;
  p.weightConfirmed = in.weightConfirmed;
  return p;
}

PrepPatient prepPatientOf(const SheetPatient& p) {
  PrepPatient e;
  e.weightKg = p.weightKg;
  e.weightSource = p.weightSource;
  e.ageMonths = p.ageMonths;
  e.adult = p.adult;
  e.neonate = p.neonate;
  e.weightGuard = p.weightGuard;
  e.weightConfirmed = p.weightConfirmed;
  e.heightCm = p.heightCm;
  e.sex = p.sex;
  return e;
}

}  // namespace tivra
