// Rounding grids of every dose and amount (see round.h).
#include "lib/calc/round.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <double-conversion/double-conversion.h>

#include "lib/text/jsnum.h"

namespace tivra {

long long toMilli(double x) {
  double m = std::floor(x * 1000 + 0.5);
  if (!std::isfinite(m)) return 0;  // callers test finiteness first; never undefined behaviour here
  // The limits keep the cast within long long, and also below 2^53, so fromMilli can hold the
  // integer exactly as a double.
  return (long long)std::clamp(m, -9e15, 9e15);
}

double fromMilli(long long m) { return (double)m / 1000; }

double atMilli(double x) { return fromMilli(toMilli(x)); }

// The step grows with the amount, and a value exactly on a limit takes the coarser one. Injections
// step by 0.01 mL below 1 mL, 0.1 mL below 20 mL and 1 mL from there.
long long roundStepMilli(RoundKind kind, long long milli) {
  switch (kind) {
    case RoundKind::injMl:
      return milli < 1000 ? 10 : milli < 20000 ? 100 : 1000;
    case RoundKind::syrupMl:
      return milli < (long long)(SYRUP_HALF_ML * 1000) ? 100 : 500;
    case RoundKind::granuleG:
    case RoundKind::mlh:
      return 100;
  }
  return 100;
}

// The order matters: the cut at max comes before the step is chosen, so the grid fits the final
// value. Going through toMilli first keeps noise from costing a step: 2.9999999999999996 becomes
// 3000 and stays 3, while 7.89 mL as an injection gives 7890 / 100 * 100 = 7800, so 7.8. An amount
// below one step becomes 0.
double roundDose(double value, RoundKind kind, std::optional<double> max) {
  if (!std::isfinite(value) || value <= 0) return 0;
  if (max && *max > 0 && value > *max) value = *max;
  long long m = toMilli(value);
  long long step = roundStepMilli(kind, m);
  return fromMilli(m / step * step);
}

double syrupMl(double rawMl) { return roundDose(rawMl, RoundKind::syrupMl); }

// The middle is taken from the raw ends and rounded once: 1.3 and 1.6 give 1.45, then 1.4.
double injPracticalMl(double lo, double hi) { return roundDose((lo + hi) / 2, RoundKind::injMl); }

double injPracticalMl(double v) { return injPracticalMl(v, v); }

// Each volume is rounded on the step for its own size, so the two can stand for slightly different
// doses. A concentration of 0 gives a non-finite quotient, which roundDose turns into 0.
DilutedStock dilutedAndStockMl(double dose, double stockConc, double dilConc) {
  return {roundDose(dose / dilConc, RoundKind::injMl), roundDose(dose / stockConc, RoundKind::injMl)};
}

long long unitsNeeded(double totalAmount, double perUnit) {
  if (!(totalAmount > 0) || !(perUnit > 0) || !std::isfinite(totalAmount) || !std::isfinite(perUnit)) return 0;
  long long per = toMilli(perUnit);
  if (per <= 0) return 0;  // less than a thousandth per unit cannot be counted
  // The small subtraction stops noise just above a whole quotient from adding a container. 250 by
  // 100 is 2.5 and gives 3; 300 by 100 stays 3.
  return (long long)std::ceil((double)toMilli(totalAmount) / (double)per - 1e-9);
}

// The comparison is made in thousandths, so a need of 0.9996 against a container of 1 counts as a
// full one.
std::optional<long long> containerCountShown(double need, double per) {
  if (!(need > 0) || !(per > 0)) return std::nullopt;
  if (toMilli(need) < toMilli(per)) return std::nullopt;
  long long n = unitsNeeded(need, per);
  if (n <= 0) return std::nullopt;
  return n;
}

// Each fitting container replaces the previous pick, so the list must run from small to large.
// With 10 and 20 mL and a need of 50 mL the pick is 20 mL, three of them; a need below the
// smallest gives nullopt.
std::optional<ContainerNeed> containerFor(double needMl, const std::vector<Container>& containers) {
  if (!(needMl > 0)) return std::nullopt;
  long long need = toMilli(needMl);
  const Container* pick = nullptr;
  for (const auto& c : containers)
    if (c.ml > 0 && toMilli(c.ml) <= need) pick = &c;
  if (!pick) return std::nullopt;
  auto n = containerCountShown(needMl, pick->ml);
  if (!n) return std::nullopt;
  return ContainerNeed{pick->ml, pick->unit, *n};
}

namespace {
bool isWholeAtLeastOne(double n) { return std::isfinite(n) && n >= 1 && std::floor(n) == n; }
}  // namespace

// Works on whole thousandths: 1000 in 3 doses is 1000000 / 3, rounded to 333333, so 333.333 each.
Pair splitDaily(Pair daily, double dosesPerDay) {
  if (!isWholeAtLeastOne(dosesPerDay)) return daily;
  auto one = [&](double end) { return fromMilli((long long)jsRound((double)toMilli(end) / dosesPerDay)); };
  return {one(daily.first), one(daily.second)};
}

// 4 doses a day give 6 hours; 5 leave a remainder of 4 and give nullopt.
std::optional<double> intervalOfDaily(double dosesPerDay) {
  if (!isWholeAtLeastOne(dosesPerDay) || dosesPerDay > 24) return std::nullopt;
  if (std::fmod(24, dosesPerDay) != 0) return std::nullopt;
  return 24 / dosesPerDay;
}

double mcgMinToMgH(double mcgPerMin) { return atMilli(mcgPerMin * 60 / 1000); }

// Goes through decimal text and back, so 0.1 + 0.2 comes out as 0.3.
double cleanFloat(double x) {
  if (!std::isfinite(x)) return x;
  // A whole number of at most twelve digits is its own twelve-digit text (counts on the first
  // screen come here before any other number).
  if (x != 0 && std::fabs(x) < 1e12 && std::trunc(x) == x) return x;
  char buf[64];
  double_conversion::StringBuilder sb(buf, sizeof buf);
  double_conversion::DoubleToStringConverter::EcmaScriptConverter().ToPrecision(x, 12, &sb);
  return std::strtod(sb.Finalize(), nullptr);
}

// k is the number of decimals that leaves the wanted digits, and it may be negative: 1234.5 with 3
// digits has k = -1 and gives 1230, while 0.012345 has k = 4 and gives 0.0123. Zero must leave
// early because it has no logarithm.
double displayValue(double x, int digits) {
  if (x == 0 || !std::isfinite(x)) return 0;
  double k = digits - 1 - std::floor(std::log10(std::fabs(x)));
  double p = std::min(std::pow(10.0, k), std::pow(10.0, DISPLAY_MAX_DECIMALS));
  return jsRound(x * p) / p;
}

double roundMg(double n) {
  double f = n >= 10 ? 10 : n >= 1 ? 100 : n >= 0.1 ? 1000 : 10000;
  return jsRound(n * f) / f;
}

double round1(double n) { return jsRound(n * 10) / 10; }

double round2(double n) { return jsRound(n * 100) / 100; }

double smart(double n) { return n >= 100 ? jsRound(n) : n >= 10 ? round1(n) : round2(n); }

}  // namespace tivra
