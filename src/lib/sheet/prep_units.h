// Unit conversions of the preparation lines: a dose in the row's unit to and from the product's
// concentration unit, and a typed order's unit to the row's dose unit (g, mg and mcg exactly).
#pragma once
#include <optional>
#include <string>

namespace tivra {

// A dose (or a mixture's amount) in the product's unit: exact between g, mg and mcg, unchanged for
// the same unit ("단위" with "단위/mL", "mEq" with "mEq/mL", "mg PE" with "mg PE/mL"); nullopt when the
// two are not the same kind of amount, since no number of millilitres can then be given. A volume or
// an energy ("mL", "J") is not an amount of drug and passes unchanged.
std::optional<double> doseInProductUnit(double dose, const std::string& doseUnit, const std::string& concUnit);
// The inverse: an amount in the product's unit back in the dose unit; nullopt as above.
std::optional<double> productAmountInDoseUnit(double amount, const std::string& doseUnit, const std::string& concUnit);
// An amount of `from` expressed in `to`: exact between g, mg and mcg (spellings such as "µg" or "U"
// are read as "mcg" and "단위"), unchanged for the same unit; nullopt for any other pair.
std::optional<double> convertAmount(double x, const std::string& from, const std::string& to);

}  // namespace tivra
