// The words of a preparation line: the nurse's one-line preparation text that the sheet copies,
// prints and enlarges, and the short given-dose text of the resuscitation log. Computes nothing.
#pragma once
#include <optional>
#include <string>

#include "lib/sheet/prep.h"

namespace tivra {

// Absent when the line cannot give numbers (hidden, no dose, nothing to draw). Does not look at
// copyBlocked: callers check it.
std::optional<std::string> prepText(const PrepLine& line);
// shockNo: the shock being recorded (1, 2, or 3 and later).
std::string givenText(const PrepLine& line, int shockNo = 1);

}  // namespace tivra
