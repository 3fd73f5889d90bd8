// What the sheet verbs share: the situation-sheet file of the probe's data, the patient read from a
// request, and the resolved patient written as JSON.
#pragma once
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "lib/patient/patient.h"
#include "lib/sheet/sheet_data.h"
#include "probe/verbs.h"

namespace tivra::probe {

// The data's v2.json, read once; throws when it is absent or malformed.
const V2Data& probeSheet(Context& ctx);
// {ageMonths, ageDays, age {value, unit}, neonateWord, weightKg, heightCm, sex, weightConfirmed}.
PatientInput patientInputOf(const rapidjson::Value* v);
std::string sheetPatientJson(const SheetPatient& p);

}  // namespace tivra::probe
