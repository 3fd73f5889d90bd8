// The dose and product verbs' shared pieces: reading a patient and finding a drug, regimen or product
// in the request, and writing a dose line, its amounts and a product as JSON.
#pragma once
#include <optional>
#include <string>

#include <rapidjson/document.h>

#include "lib/calc/dose.h"
#include "lib/data/records.h"

namespace tivra::probe {

// {"ageMonths", "weightKg", "weightUnknown", "adult"}; absent members stay absent.
DosePatient dosePatientOf(const rapidjson::Value* v);
// The drug named by the request's member "drug"; throws when it is missing or unknown.
const Drug& requestDrug(const std::vector<Drug>& drugs, const rapidjson::Value& arg);
// The drug's regimen named by member "regimen"; nullptr when absent; throws when unknown.
const Regimen* requestRegimen(const Drug& drug, const rapidjson::Value& arg);
// The drug's product named by member "product" (item_seq or name); nullptr when absent; throws when unknown.
const Product* requestProduct(const Drug& drug, const rapidjson::Value& arg);

std::string pairJson(const Pair& p);
std::string amountsJson(const ProductAmounts& a);
std::string doseLineJson(const DoseLine& line);
std::string productJson(const Drug& drug, const Product* p);

}  // namespace tivra::probe
