// Edit distance computed row by row over three rows, stopping once every entry exceeds max.
#include "lib/fuzzy/distance.h"

#include <algorithm>
#include <vector>

namespace tivra {

int editDistance(std::u16string_view a, std::u16string_view b, int max, bool prefix) {
  const size_t m = a.size();
  size_t n = b.size();
  const int over = max + 1;
  if (!prefix && (n > m ? n - m : m - n) > static_cast<size_t>(max)) return over;
  // Every beginning of b is at most n long: a longer than b by more than max is never within max.
  if (prefix && m > n + static_cast<size_t>(std::max(max, 0))) return over;
  // A beginning of b longer than a by more than max cannot be within max.
  if (prefix) n = std::min(n, m + static_cast<size_t>(std::max(max, 0)));
  // Reused between calls: a keystroke compares one word with thousands of names.
  static thread_local std::vector<int> prev2, prev, cur;
  prev2.assign(n + 1, 0);
  prev.assign(n + 1, 0);
  cur.assign(n + 1, 0);
  for (size_t j = 0; j <= n; ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= m; ++i) {
    cur[0] = static_cast<int>(i);
    int rowMin = cur[0];
    for (size_t j = 1; j <= n; ++j) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      int v = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) v = std::min(v, prev2[j - 2] + 1);
      cur[j] = v;
      rowMin = std::min(rowMin, v);
    }
    if (rowMin > max) return over;
    std::swap(prev2, prev);
    std::swap(prev, cur);
  }
  int d = prefix ? *std::min_element(prev.begin(), prev.begin() + static_cast<long>(n) + 1) : prev[n];
  return std::min(d, over);
}

int allowance(size_t length) { return length < static_cast<size_t>(TYPO1_MIN_LEN) ? 0 : 1; }

}  // namespace tivra
