// The high-alert check of a prescription line (see highalert.h).
#include "lib/rx/highalert.h"

#include "lib/rx/integrity.h"

namespace tivra {

std::vector<std::string> rxHighAlertMissing(const Drug& drug, const Regimen& regimen,
                                            const IntegrityPatterns* integrity) {
  if (!integrity) return {};
  return highAlertMissing(drug, regimen, *integrity);
}

}  // namespace tivra
