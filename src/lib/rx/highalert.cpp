// The high-alert check of a prescription line (see highalert.h).
#include "lib/rx/highalert.h"

namespace tivra {

// SEAM: the safety table's highAlertMissing is called here once it is on main.
std::vector<std::string> rxHighAlertMissing(const Drug&, const Regimen&, const IntegrityPatterns* integrity) {
  if (!integrity) return {};
  return {};
}

}  // namespace tivra
