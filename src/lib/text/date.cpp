// The civil date of an instant.
#include "lib/text/date.h"

#include <cmath>
#include <cstdio>

namespace tivra {

std::string isoDate(double ms) {
  long long days = static_cast<long long>(std::floor(ms / 86400000.0));
  // Counts days from 1 March of year 0, which puts the leap day last in its year. For ms = 0, y is
  // 1969, doy 306 and mp 10, giving 1 January; the ++y then makes it 1970.
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  long long d = doy - (153 * mp + 2) / 5 + 1;
  long long m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", y, m, d);
  return buf;
}

}  // namespace tivra
