// Calendar dates as text: the UTC date of an instant as "YYYY-MM-DD" (proleptic Gregorian).
#pragma once
#include <string>

namespace tivra {

// The UTC date of a time in milliseconds since the epoch; add an offset first for another zone.
std::string isoDate(double ms);

}  // namespace tivra
