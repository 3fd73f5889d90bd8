// The later steps of a titration regimen as one text: "2일째 1일 2회 → 3일째부터 1일 3회".
#pragma once
#include <optional>
#include <string>

#include "lib/rx/rx.h"

namespace tivra {

// The "when" words of step i (from 0) of the schedule; absent when unknown.
std::optional<std::string> titrationWhen(const std::vector<TitrationStep>& steps, size_t i);
// Steps after the first, joined with " → "; absent when none gives a text. firstMg: the first
// step's milligrams; maintenance: the product of the last step when it differs (may be null).
std::optional<std::string> titrationThen(const Drug& drug, const Regimen& r, const RxPatient& patient,
                                         const Product* product, const Product* maintenance, Pair firstMg);

}  // namespace tivra
