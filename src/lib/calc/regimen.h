// Regimen rules of the dose arithmetic: fixed or banded regimens, amount bands, the age-specific
// daily maximum, titration steps and their days, the frequency, and the daily maximum with its fits.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/round.h"
#include "lib/data/records.h"

namespace tivra {

// The regimen has age bands and none of them has a kilogram condition.
bool bandsAgeOnly(const Regimen& r);
// A regimen that needs no weight: mg per dose, a fixed text, amount bands or age-only bands.
bool regimenIsFixed(const Regimen& r);

// The amount band for an age (inclusive bounds); without an age the open band with the lowest
// minimum, and none below 40 kg (child bands need an age).
const AmountBand* pickAmountBand(const std::vector<AmountBand>& bands, std::optional<double> ageMonths,
                                 std::optional<double> weightKg);

// The age row of max_mg_per_day_by_age that holds the age, when any.
const AgeMaxRow* dailyMaxRowAtAge(const Regimen& r, std::optional<double> ageMonths);
// The regimen with its age row's daily maximum in place (and no under-30-kg maximum); unchanged otherwise.
Regimen regimenAtAge(const Regimen& r, std::optional<double> ageMonths);

// One titration step as a regimen of its own (the first step keeps the first dose and repeat).
Regimen titrationRegimen(const Regimen& r, const TitrationStep& step, bool first = false);
struct TitrationDay {
  Pair after, start;
  std::optional<Pair> end;
};
// Day records of the steps from day 1; absent from the step after one without days.
std::vector<std::optional<TitrationDay>> titrationSchedule(const std::vector<TitrationStep>& steps);

// Administrations per day: times_per_day, else from interval_h (at most max_times_per_day); else absent.
std::optional<Pair> timesOf(const Regimen& r);

struct DailyCap {
  double mg = 0;
  std::string why;  // "1일 최대 40 mg/kg", "1일 최대 1600 mg", "30 kg 미만 1일 최대 500 mg"
};
// The smallest daily maximum (per kg with a weight, per day, under 30 kg); the earlier on a tie.
std::optional<DailyCap> dailyCapMg(const Regimen& r, std::optional<double> weightKg);
// How many doses of doseMg fit the daily maximum (0: one dose already exceeds it).
double timesWithinDailyCap(double times, double doseMg, const Regimen& r, std::optional<double> weightKg,
                           std::optional<double> firstMg = std::nullopt);

struct CapInProduct {
  std::optional<double> ml;       // a liquid: millilitres rounded down to 0.5 mL
  std::optional<double> tablets;  // a counted form: a whole (or half) count that is exact
};
std::optional<CapInProduct> dailyCapInProduct(double capMg, const Product* product, bool whole);

// Input fields ("나이", "체중") that would lift a short blocked reason; none when input cannot.
std::vector<std::string> missingOfText(std::string_view text);

}  // namespace tivra
