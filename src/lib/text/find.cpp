// Boyer-Moore-Horspool over long text, std::string_view::find over short.
#include "lib/text/find.h"

#include <cstring>

namespace tivra {

size_t findText(std::string_view hay, std::string_view needle, size_t from) {
  const size_t m = needle.size();
  if (from > hay.size()) return std::string_view::npos;
  // The skip table costs more than it saves over short text or for a needle of a byte or two.
  if (m < 3 || hay.size() - from < 512) return hay.find(needle, from);
  size_t skip[256];
  for (size_t& s : skip) s = m;
  for (size_t i = 0; i + 1 < m; ++i) skip[static_cast<unsigned char>(needle[i])] = m - 1 - i;
  for (size_t i = from; i + m <= hay.size(); i += skip[static_cast<unsigned char>(hay[i + m - 1])])
    if (hay[i + m - 1] == needle[m - 1] && std::memcmp(hay.data() + i, needle.data(), m - 1) == 0) return i;
  return std::string_view::npos;
}

}  // namespace tivra
