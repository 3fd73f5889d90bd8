// The prescription builder's callbacks over the loaded data: the automatic product choice, the kidney
// rules, the high-alert table, and the dose tables of the licensed label texts.
#pragma once
#include <memory>

#include "lib/calc/renal_file.h"
#include "lib/label/label.h"
#include "lib/rx/integrity.h"
#include "lib/rx/rx.h"

namespace tivra {

// The automatic product choice for a drug, a regimen (none: the drug's default) and a patient.
const Product* autoPick(const Drug& drug, const Regimen* regimen, const RxPatient& patient, const Product* like = nullptr);

// Any of the three may be absent; the callbacks keep the labels alive.
RxContext rxContextOf(const RenalIndex* renal, const IntegrityPatterns* integrity, std::shared_ptr<const Labels> labels);

}  // namespace tivra
