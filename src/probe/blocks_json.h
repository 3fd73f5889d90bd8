// JSON form of decoded label blocks for the probe's label and dict verbs.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/label/table.h"
#include "lib/label/text.h"

namespace tivra::probe {

// [{"t":"p","text":...}, {"t":"table","rows":[[...]],"match":i}]; "match" (the body row that fits the
// patient, or -1) only when a patient is given.
std::string blocksJson(const std::vector<Block>& blocks, const std::optional<TablePatient>& patient = std::nullopt);

// The patient of a request object: "ageMonths" and "weightKg", when either is a number.
std::optional<TablePatient> patientOf(const rapidjson::Value& arg);

// The text of a file in the data folder, or none when it cannot be read.
std::optional<std::string> readDataFile(const std::string& dir, const std::string& name);

}  // namespace tivra::probe
