// RFC 3339 reading and the date text of an update.
#include "rfc3339.h"

#include <cstdio>
#include <cstdlib>

namespace tivra::update {
namespace {

// Parses an RFC 3339 timestamp strictly and formats one as text. parseRfc3339 reads fixed columns
// through digits, checks the ranges, then walks over an optional fraction and a mandatory offset,
// and rejects input with anything left over. dateText prints the stored time and offset as they
// are, without converting to UTC. digits checks the length itself and changes out only on success.
bool digits(std::string_view s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<DateTime> parseRfc3339(std::string_view s) {
  DateTime d;
  if (!digits(s, 0, 4, d.year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, d.month) ||
      s[7] != '-' || !digits(s, 8, 2, d.day))
    return std::nullopt;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return std::nullopt;
  if (!digits(s, 11, 2, d.hour) || s[13] != ':' || !digits(s, 14, 2, d.minute) || s[16] != ':' ||
      !digits(s, 17, 2, d.second))
    return std::nullopt;
  // The month test comes first because daysInMonth indexes its table with month - 1. Seconds stop
  // at 59, so a leap second written as 60 is refused.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month) ||
      d.hour > 23 || d.minute > 59 || d.second > 59)
    return std::nullopt;
  size_t i = 19;
  if (i < s.size() && s[i] == '.') {
    size_t start = ++i;
    uint32_t nanos = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Nine digits at most: 999999999 still fits in uint32_t, and the scaling below counts up to
      // nine.
      if (i - start >= 9) return std::nullopt;
      nanos = nanos * 10 + static_cast<uint32_t>(s[i] - '0');
      ++i;
    }
    if (i == start) return std::nullopt;
    // Scales the fraction to nanoseconds: ".25" has 2 digits, so 25 is multiplied by 10 seven
    // times and gives 250000000.
    for (size_t n = i - start; n < 9; ++n) nanos *= 10;
    d.nanos = nanos;
  }
  if (i >= s.size()) return std::nullopt;
  if (s[i] == 'Z' || s[i] == 'z') {
    ++i;
  } else if (s[i] == '+' || s[i] == '-') {
    int oh, om;
    if (!digits(s, i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(s, i + 4, 2, om) ||
        oh > 23 || om > 59)
      return std::nullopt;
    d.offsetSecs = (s[i] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    i += 6;
  } else {
    return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  return d;
}

std::string dateText(const DateTime& d) {
  char frac[16];
  std::snprintf(frac, sizeof frac, "%09u", static_cast<unsigned>(d.nanos));
  // Trailing zeros go, but one digit stays: 250000000 ends as "25" and 0 as "0".
  std::string f(frac);
  while (f.size() > 1 && f.back() == '0') f.pop_back();
  // The sign is printed on its own, so the parts come from the absolute value: -19800 gives 5, 30
  // and 0, printed as -05:30:00.
  int off = std::abs(d.offsetSecs);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %d:%02d:%02d.%s %c%02d:%02d:%02d", d.year, d.month, d.day,
                d.hour, d.minute, d.second, f.c_str(), d.offsetSecs < 0 ? '-' : '+', off / 3600,
                off / 60 % 60, off % 60);
  return buf;
}

}  // namespace tivra::update
