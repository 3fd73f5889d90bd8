// The chart (EMR) text of a prescription: one line per main line in the common Korean order
// (product, amount, frequency, days, route, notes), and the chart's route words.
#pragma once
#include <optional>
#include <string>

#include "lib/rx/rx.h"

namespace tivra {

// Route code -> chart word ("PO" 경구, "IV" 정맥, ...); other codes unchanged.
std::string emrRouteWord(const std::string& code);
// The chart word of the route the product is given by (givenRoute of rx/route.h).
std::string emrRoute(const std::string& route, const std::string& product, const std::string& hint = "");
// "7.5 mL" -> "7.5mL", without " (1회 최대 …)".
std::string emrAmount(const std::string& amount);
// The frequency as the chart writes it; as-needed lines lead with "필요시" and their daily maximum.
std::string emrFreq(const std::string& freq, bool optional);
std::string emrText(const RxResult& result);

}  // namespace tivra
