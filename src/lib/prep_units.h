// Unit conversions of the preparation lines: a dose in the row's unit to and from the product's
// concentration unit, and a typed order's unit to the row's dose unit (g, mg and mcg exactly).
#pragma once
#include <optional>
#include <string>

namespace tivra {

// The dose (row unit) in the product's unit: mcg→mg ÷1000 and g→mg ×1000 for a mg/mL product,
// mg→mcg ×1000 for a mcg/mL product, else unchanged.
double doseInProductUnit(double dose, const std::string& doseUnit, const std::string& concUnit);
// The inverse: an amount in the product's unit back in the dose unit.
double productAmountInDoseUnit(double amount, const std::string& doseUnit, const std::string& concUnit);
// An amount of `from` expressed in `to`: exact between g, mg and mcg (spellings such as "µg" or "U"
// are read as "mcg" and "단위"), unchanged for the same unit; nullopt for any other pair.
std::optional<double> convertAmount(double x, const std::string& from, const std::string& to);

}  // namespace tivra
