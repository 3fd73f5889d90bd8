// JavaScript's String#trim on UTF-8 text.
#include "lib/text/jstrim.h"

#include "lib/text/norm.h"
#include "lib/text/utf16.h"

namespace tivra {

std::string jsTrim(std::string_view s) {
  // Trimming works on UTF-16 units, since each white space character isJsSpace knows fits one unit
  // and is never a surrogate.
  std::u16string u = toU16(s);
  size_t a = 0, b = u.size();
  while (a < b && isJsSpace(u[a])) ++a;
  while (b > a && isJsSpace(u[b - 1])) --b;
  return toU8(std::u16string_view(u).substr(a, b - a));
}

}  // namespace tivra
