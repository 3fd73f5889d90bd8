// RFC 3339 date-times (the release date of an update) and the date text shown to the page.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tivra::update {

// A date-time as written, at its own UTC offset (not converted to UTC).
struct DateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  uint32_t nanos = 0;     // fraction of the second, 0 to 999999999
  int offsetSecs = 0;     // east of UTC positive
};

// Reads "YYYY-MM-DDThh:mm:ss[.fraction](Z|±hh:mm)"; "t"/"z" and a space for "T" are accepted.
// nullopt for anything else, including impossible dates (30 February) and a fraction above 9 digits.
std::optional<DateTime> parseRfc3339(std::string_view text);

// "2030-04-09 7:05:00.0 +00:00:00": hour without a leading zero, the fraction as nine digits
// with trailing zeros removed (at least one), the offset as sign, hours, minutes and seconds.
std::string dateText(const DateTime& d);

}  // namespace tivra::update
