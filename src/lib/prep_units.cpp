// Dose, product and order unit conversions of the preparation lines.
#include "lib/prep_units.h"

#include "lib/format.h"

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

}  // namespace

double doseInProductUnit(double dose, const std::string& doseUnit, const std::string& concUnit) {
  if (concUnit == "mg/mL") {
    if (doseUnit == "mcg") return dose / 1000;
    if (doseUnit == "g") return dose * 1000;
  } else if (concUnit == "mcg/mL" && doseUnit == "mg") {
    return dose * 1000;
  }
  return dose;
}

double productAmountInDoseUnit(double amount, const std::string& doseUnit, const std::string& concUnit) {
  if (concUnit == "mg/mL") {
    if (doseUnit == "mcg") return amount * 1000;
    if (doseUnit == "g") return amount / 1000;
  } else if (concUnit == "mcg/mL" && doseUnit == "mg") {
    return amount / 1000;
  }
  return amount;
}

std::optional<double> convertAmount(double x, const std::string& fromRaw, const std::string& toRaw) {
  std::string from = format::unit(fromRaw), to = format::unit(toRaw);
  if (from == to) return x;
  int a = massStep(from), b = massStep(to);
  if (a < 0 || b < 0) return std::nullopt;
  return scale1000(x, b - a);
}

}  // namespace tivra
