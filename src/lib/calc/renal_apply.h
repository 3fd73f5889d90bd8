// Applies a kidney rule's regimen change (RenalRx) to a copy of a regimen; the stored one is untouched.
#pragma once
#include "lib/calc/renal_file.h"
#include "lib/data/records.h"

namespace tivra {

Regimen applyRenal(const Regimen& regimen, const RenalRx& rx, const Drug& drug);

}  // namespace tivra
