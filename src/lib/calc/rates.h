// Infusion-rate arithmetic: the calculator vocabulary (amount per hour over a concentration)
// and the situation-sheet vocabulary (dose to mL/h and the dose of 1 mL/h), plus time at a maximum rate.
#pragma once
#include <optional>
#include <string>

namespace tivra {

// Calculator vocabulary: a unit needs a weight when it contains "/kg/"; "U/..." counts units of activity.
bool rateNeedsWeight(const std::string& unit);
bool rateIsUnits(const std::string& unit);
// Milligrams (or units) per hour of a dose; absent for an unknown unit or a needed weight not above 0.
std::optional<double> amountPerHour(double dose, const std::string& unit, std::optional<double> weightKg);
// a / v when both are above 0.
std::optional<double> mixConcentration(std::optional<double> amount, std::optional<double> totalMl);
// mL/h floored on the pump grid; absent when it cannot be formed.
std::optional<double> infusionRate(double dose, const std::string& unit, double conc, std::optional<double> weightKg);
// The dose a pump rate gives, to three significant digits.
std::optional<double> infusionDoseFromRate(double mlPerHour, const std::string& unit, double conc,
                                           std::optional<double> weightKg);
// mcg/mL of a card row's standard mixture; 0 when it cannot be formed.
double infusionConcMcgPerMl(std::optional<double> drugMg, std::optional<double> diluentMl);

// Sheet vocabulary ("mcg/kg/min", "단위/min", "mU/kg/min", "mL/kg/h" ...), concentration in mg (or
// units) per mL. Both are absent for a concentration not above 0, an unknown unit, or a unit that
// needs the weight without one: a rate that cannot be computed is never given as 0 mL/h.
std::optional<double> rateToMlh(double dose, const std::string& unit, double concPerMl, std::optional<double> weightKg);
std::optional<double> perMlhDose(const std::string& unit, double concPerMl, std::optional<double> weightKg);
// The dose a pump rate of `mlh` delivers, unrounded (the back-check of a sheet line's rates).
std::optional<double> mlhDose(double mlh, const std::string& unit, double concPerMl, std::optional<double> weightKg);

// Whole minutes for a dose at no more than maxPerMin, never below baseMin.
double minutesAtMaxRate(double dose, double maxPerMin, double baseMin = 0);
double daysToMonths(double days);

}  // namespace tivra
