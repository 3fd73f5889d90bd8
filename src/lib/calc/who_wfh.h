// The WHO weight-for-length and weight-for-height medians (data/who_wfh.json): four lists of
// [centimetres, median kg] rows. Loaded with the data and used by no computation: the patient's
// weight is never estimated from height.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "lib/calc/round.h"

namespace tivra {

struct WhoWfh {
  std::vector<Pair> wflBoys, wflGirls;  // lying length, 45 to 110 cm
  std::vector<Pair> wfhBoys, wfhGirls;  // standing height, 65 to 120 cm
};

// nullopt when the text is not a JSON object; rows that are not two numbers are skipped.
std::optional<WhoWfh> readWhoWfh(std::string_view text);

}  // namespace tivra
