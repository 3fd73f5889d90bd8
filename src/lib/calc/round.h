// Rounding grids of every dose and amount: milligrams snapped to the magnitude grid, measured
// amounts rounded down in integer thousandths, containers rounded up, display values trimmed.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tivra {

// Oral-liquid millilitres from which the syrup grid steps by 0.5 mL instead of 0.1 mL.
inline constexpr double SYRUP_HALF_ML = 5;
// Most decimals of a display value.
inline constexpr int DISPLAY_MAX_DECIMALS = 4;

// What an administered amount is, which chooses its rounding-down grid.
enum class RoundKind { injMl, syrupMl, granuleG, mlh };

using Pair = std::pair<double, double>;

// x × 1000 to the nearest integer (halves up); the thousandths every rounding decision uses.
long long toMilli(double x);
double fromMilli(long long m);
// The value cleaned to thousandths: fromMilli(toMilli(x)).
double atMilli(double x);

// Step of the kind's grid, in thousandths, for a value of `milli` thousandths.
long long roundStepMilli(RoundKind kind, long long milli);
// The one rounding-down function of administered amounts; cut at max first when max is above 0.
// A value that is not a finite number above 0 gives 0.
double roundDose(double value, RoundKind kind, std::optional<double> max = std::nullopt);
double syrupMl(double rawMl);
// Practical injection millilitres of a range (its middle) or of one value.
double injPracticalMl(double lo, double hi);
double injPracticalMl(double v);

// The same dose as millilitres of a diluted solution and of the stock solution.
struct DilutedStock {
  double dilMl = 0;
  double stockMl = 0;
};
DilutedStock dilutedAndStockMl(double dose, double stockConc, double dilConc);

// Containers needed for an amount: rounded up; 0 when either is not above 0.
long long unitsNeeded(double totalAmount, double perUnit);
// Containers to show: absent for less than one container's worth.
std::optional<long long> containerCountShown(double need, double per);

// One container of a product (an ampoule, vial, bag...): its volume and unit word.
struct Container {
  double ml = 0;
  std::string unit;
};
struct ContainerNeed {
  double ml = 0;
  std::string unit;
  long long n = 0;
};
// The largest container (list order, smallest first) the need does not fall short of, and how many.
std::optional<ContainerNeed> containerFor(double needMl, const std::vector<Container>& containers);

// A daily total split into n equal doses, cleaned to thousandths; unchanged unless n is a whole number >= 1.
Pair splitDaily(Pair daily, double dosesPerDay);
// Hours between doses for a whole count per day that divides 24.
std::optional<double> intervalOfDaily(double dosesPerDay);
double mcgMinToMgH(double mcgPerMin);

// Removes floating-point noise: 12 significant digits; never shortens a real value.
double cleanFloat(double x);
// Display-only values: `digits` significant digits, at most four decimals. Never for a dose.
double displayValue(double x, int digits = 3);

// Milligrams per dose to the nearest step of the magnitude grid (0.1 from 10, 0.01 from 1, 0.001 from 0.1, else 0.0001).
double roundMg(double n);
double round1(double n);
double round2(double n);
// Rate steps: whole from 100, one decimal from 10, else two decimals.
double smart(double n);

}  // namespace tivra
