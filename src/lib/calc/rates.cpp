// Infusion-rate conversions of the calculator and of the situation sheets.
#include "lib/calc/rates.h"

#include <cmath>
#include <map>

#include "lib/calc/round.h"
#include "lib/text/jsnum.h"

namespace tivra {
namespace {

// Sheet units: raw mL/h = dose × num / den, the dose of 1 mL/h = den / num, where "m" is the
// concentration in thousandths (mcg or mU per mL), "c" the concentration, "w" the weight.
struct SheetUnit {
  // milli is true where the dose is in thousandths of the unit the concentration uses. sheetTerms
  // then multiplies the concentration by 1000, so 2 mg/mL divides a mcg dose as 2000.
  bool weight, milli;
  double perMinute;  // 60 for per-minute units, else 1
  bool volume;       // mL/kg/h: no concentration
};
// Built once on the first call and matched by exact text. "단위/kg/h" is found here, while "U/kg/h"
// is known only to amountPerHour.
const std::map<std::string, SheetUnit>& sheetUnits() {
  static const std::map<std::string, SheetUnit> t = {
      {"mcg/kg/min", {true, true, 60, false}}, {"mcg/min", {false, true, 60, false}},
      {"mcg/kg/h", {true, true, 1, false}},    {"mg/kg/h", {true, false, 1, false}},
      {"단위/kg/h", {true, false, 1, false}},  {"단위/min", {false, false, 60, false}},
      {"mU/kg/min", {true, true, 60, false}},  {"mg/h", {false, false, 1, false}},
      {"mg/min", {false, false, 60, false}},   {"mL/kg/h", {true, false, 1, true}},
  };
  return t;
}

// The weight factor and the per-minute factor of a sheet unit, and the concentration it divides by.
struct SheetTerms {
  double kg, perMinute, conc;
  bool volume;
};
// The shared gate of rateToMlh, perMlhDose and mlhDose. A unit without a weight gets kg = 1, so
// their formulas can use kg unconditionally and never divide by zero.
std::optional<SheetTerms> sheetTerms(const std::string& unit, double c, std::optional<double> w) {
  // The negated comparison also rejects NaN. It applies to mL/kg/h too, although that unit never
  // divides by the concentration.
  if (!(c > 0)) return std::nullopt;
  auto it = sheetUnits().find(unit);
  if (it == sheetUnits().end()) return std::nullopt;
  const SheetUnit& u = it->second;
  if (u.weight && !(w && *w > 0)) return std::nullopt;
  return SheetTerms{u.weight ? *w : 1, u.perMinute, u.milli ? c * 1000 : c, u.volume};
}

// Scales the three leading digits into an integer, rounds, and scales back: 0.012345 has p = 10^4,
// so 123.45 becomes 123 and the result is 0.0123.
double threeDigits(double x) {
  // log10 of 0 is minus infinity, so zero has to leave early; infinities and NaN also come out as
  // 0.
  if (x == 0 || !std::isfinite(x)) return 0;
  double p = std::pow(10.0, 2 - std::floor(std::log10(std::fabs(x))));
  return jsRound(x * p) / p;
}

}  // namespace

bool rateNeedsWeight(const std::string& unit) { return unit.find("/kg/") != std::string::npos; }
// Searching from position 0 makes this a prefix test, so "mU/kg/min" does not count.
bool rateIsUnits(const std::string& unit) { return unit.rfind("U/", 0) == 0; }

// kg stays 1 for units without "/kg/". 5 mcg/kg/min at 70 kg gives 5 × 70 × 60 / 1000 = 21 mg/h.
std::optional<double> amountPerHour(double dose, const std::string& unit, std::optional<double> weightKg) {
  double kg = 1;
  if (rateNeedsWeight(unit)) {
    if (!(weightKg && *weightKg > 0)) return std::nullopt;
    kg = *weightKg;
  }
  if (unit == "mcg/kg/min") return dose * kg * 60 / 1000;
  if (unit == "mcg/min") return dose * 60 / 1000;
  if (unit == "mg/min" || unit == "U/min") return dose * 60;
  if (unit == "mg/h" || unit == "U/h") return dose;
  if (unit == "mg/kg/h" || unit == "U/kg/h") return dose * kg;
  if (unit == "mcg/kg/h") return dose * kg / 1000;
  if (unit == "mcg/h") return dose / 1000;
  if (unit == "g/h") return dose * 1000;
  return std::nullopt;
}

std::optional<double> mixConcentration(std::optional<double> a, std::optional<double> v) {
  if (!(a && *a > 0 && v && *v > 0)) return std::nullopt;
  return *a / *v;
}

std::optional<double> infusionRate(double dose, const std::string& unit, double conc, std::optional<double> w) {
  auto perHour = amountPerHour(dose, unit, w);
  if (!perHour || !(conc > 0)) return std::nullopt;
  return roundDose(*perHour / conc, RoundKind::mlh);
}

// The hourly amount is linear in the dose, so dividing by the amount of a dose of 1 inverts it. At
// 70 kg, 1 mcg/kg/min is 4.2 mg/h, so 10.5 mL/h of 2 mg/mL gives 21 / 4.2 = 5.
std::optional<double> infusionDoseFromRate(double rate, const std::string& unit, double conc,
                                           std::optional<double> w) {
  auto u = amountPerHour(1, unit, w);
  // A stopped pump is valid input: rate 0 yields a dose of 0, and only a negative rate is refused.
  if (!u || !(conc > 0) || rate < 0) return std::nullopt;
  return threeDigits(rate * conc / *u);
}

double infusionConcMcgPerMl(std::optional<double> drugMg, std::optional<double> diluentMl) {
  auto c = mixConcentration(drugMg, diluentMl);
  return c ? *c * 1000 : 0;
}

std::optional<double> rateToMlh(double dose, const std::string& unit, double c, std::optional<double> w) {
  auto t = sheetTerms(unit, c, w);
  if (!t) return std::nullopt;
  // 5 mcg/kg/min at 70 kg and 2 mg/mL is 5 × 70 × 60 / 2000 = 10.5 mL/h. A volume unit is already
  // in mL, so the concentration must stay out of it.
  double raw = t->volume ? dose * t->kg : dose * t->kg * t->perMinute / t->conc;
  return roundDose(raw, RoundKind::mlh);
}

std::optional<double> perMlhDose(const std::string& unit, double c, std::optional<double> w) {
  auto t = sheetTerms(unit, c, w);
  if (!t) return std::nullopt;
  return displayValue(t->volume ? 1 / t->kg : t->conc / (t->kg * t->perMinute));
}

std::optional<double> mlhDose(double mlh, const std::string& unit, double c, std::optional<double> w) {
  auto t = sheetTerms(unit, c, w);
  if (!t) return std::nullopt;
  return t->volume ? mlh / t->kg : mlh * t->conc / (t->kg * t->perMinute);
}

double minutesAtMaxRate(double dose, double maxPerMin, double baseMin) {
  if (!(dose > 0) || !(maxPerMin > 0)) return baseMin;
  // The 1e-9 keeps a quotient that floating point left just above a whole number from gaining a
  // minute.
  double minutes = std::ceil(double(toMilli(dose)) / double(toMilli(maxPerMin)) - 1e-9);
  return std::max(baseMin, minutes);
}

double daysToMonths(double days) { return days / 30.4375; }

}  // namespace tivra
