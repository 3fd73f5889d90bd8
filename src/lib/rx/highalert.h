// The high-alert check of a prescription line: the fields the drug's high-alert class needs that the
// regimen does not state, as the search safety table reports them.
#pragma once
#include <string>
#include <vector>

#include "lib/data/records.h"

namespace tivra {

struct IntegrityPatterns;

// Empty without a table.
std::vector<std::string> rxHighAlertMissing(const Drug& drug, const Regimen& regimen,
                                            const IntegrityPatterns* integrity);

}  // namespace tivra
