// The rank chain of result rows and the true tie between top rows that the user must settle.
#pragma once
#include <vector>

#include "lib/search/hit.h"

namespace tivra {

// set 0, card 1, drug 2, anything else 3.
int kindOrder(const std::string& kind);
// Negative when a ranks before b, positive when after, 0 when the chain finds them equal.
int compareRank(const Hit& a, const Hit& b);
// The top rows (at most max) that tie with the first row; empty when there is no tie.
std::vector<Hit> tieOf(const std::vector<Hit>& hits, size_t max = 3);

}  // namespace tivra
