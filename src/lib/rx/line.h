// One line of a prescription: a drug and one of its regimens, for the patient, with the product,
// amount, frequency, days, preparation, kidney changes and titration steps; or the reason it is blocked.
#pragma once
#include <optional>
#include <string>

#include "lib/calc/renal_file.h"
#include "lib/rx/rx.h"

namespace tivra {

struct RxLineOptions {
  bool optional = false;                 // an as-needed item of a set
  std::optional<std::string> context;    // the regimen's label when the drug has several
  const Product* like = nullptr;         // the product used for the drug earlier in the set
};

// The line with the product it was computed with (none for a blocked line or without products).
struct RxLineBuild {
  RxLine line;
  const Product* product = nullptr;
};
RxLineBuild lineFor(const Drug& drug, const Regimen& regimen, const RxPatient& patient, const RxContext& ctx,
                    const RxLineOptions& opts = {});
RxLine rxLineFor(const Drug& drug, const Regimen& regimen, const RxPatient& patient, const RxContext& ctx,
                 const RxLineOptions& opts = {});

using PickFn = std::function<const Product*(const Drug&, const Regimen&, const RxPatient&, const Product*)>;
// Another counted product of the same kind that gives exactly one unit per dose at the last
// titration step; absent when the first product should stay.
const Product* titrationMaintenanceProduct(const Drug& drug, const Regimen& regimen, const RxPatient& patient,
                                           const PickFn& pick, const Product* first);

// "5세 여아 · 18 kg (나이로 추정) · CrCl 45".
std::string patientText(const RxPatient& patient);
// The kidney note of a rule that applies without a regimen change; absent otherwise.
std::optional<std::string> renalUnapplied(const std::optional<RenalResult>& r);
bool isInjDrug(const Drug& drug);
// The kidney part of the context over the renal index (nothing without one).
void renalContext(RxContext& ctx, const RenalIndex* index);
// The patient as the kidney rules read it.
RenalPatient renalPatientOf(const RxPatient& patient);
// The patient of a dose line: the measured weight only (an estimate is dropped), age, adult defaults.
DosePatient rxDosePatient(const RxPatient& patient);

}  // namespace tivra
