// The dose cell of regimen tables and set items: a dose line written with its measured amount large,
// the milligrams smaller, then frequency, interval, timing, first dose, days, band and cap.
#pragma once
#include <optional>
#include <string>

#include "lib/calc/dose.h"

namespace tivra {

std::string doseText(const DoseLine& line, const Product* product, const std::optional<std::string>& displayUnit,
                     const std::string& drugId);

}  // namespace tivra
