// Dose, product and order unit conversions of the preparation lines.
#include "lib/sheet/prep_units.h"

#include "lib/text/format.h"

namespace tivra {
namespace {

// Thousandfold steps below a gram: g 0, mg 1, mcg 2; -1 for a unit that is not a mass.
int massStep(const std::string& u) {
  if (u == "g") return 0;
  if (u == "mg") return 1;
  if (u == "mcg") return 2;
  return -1;
}

// x × 1000^k, dividing for negative k so that every step is one correctly rounded operation.
double scale1000(double x, int k) {
  for (; k > 0; --k) x *= 1000;
  for (; k < 0; ++k) x /= 1000;
  return x;
}

// The amount unit of a concentration per mL ("mg/mL" -> "mg", "mg PE/mL" -> "mg PE"); nullopt otherwise.
std::optional<std::string> amountUnitOf(const std::string& concUnit) {
  std::string u = format::unit(concUnit);
  auto slash = u.rfind('/');
  if (slash == std::string::npos || slash == 0 || u.compare(slash, std::string::npos, "/mL") != 0) return std::nullopt;
  return u.substr(0, slash);
}

// Dose units that are no amount of drug (a volume, an energy): a line in them keeps its number as given.
bool passesUnchanged(const std::string& doseUnit) {
  std::string u = format::unit(doseUnit);
  return u == "mL" || u == "J";
}

}  // namespace

std::optional<double> doseInProductUnit(double dose, const std::string& doseUnit, const std::string& concUnit) {
  if (passesUnchanged(doseUnit)) return dose;
  auto amount = amountUnitOf(concUnit);
  if (!amount) return std::nullopt;
  return convertAmount(dose, doseUnit, *amount);
}

std::optional<double> productAmountInDoseUnit(double amount, const std::string& doseUnit, const std::string& concUnit) {
  if (passesUnchanged(doseUnit)) return amount;
  auto unit = amountUnitOf(concUnit);
  if (!unit) return std::nullopt;
  return convertAmount(amount, *unit, doseUnit);
}

std::optional<double> convertAmount(double x, const std::string& fromRaw, const std::string& toRaw) {
  std::string from = format::unit(fromRaw), to = format::unit(toRaw);
  if (from == to) return x;
  int a = massStep(from), b = massStep(to);
  if (a < 0 || b < 0) return std::nullopt;
  return scale1000(x, b - a);
}

}  // namespace tivra
