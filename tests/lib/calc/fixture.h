// Drugs, regimens and products for dose tests, written as the data's own JSON.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "lib/calc/patient.h"
#include "lib/data/json.h"
#include "lib/data/records.h"
#include "lib/rx/patient.h"

namespace tivra::test {

// A record read from its JSON text by the data's own reader; a malformed fixture fails the test run.
template <class T>
T recordJson(std::string_view text, T (*read)(const rapidjson::Value&)) {
  rapidjson::Document doc;
  std::string err;
  if (!json::parse(text, doc, &err)) throw std::runtime_error("bad fixture: " + err);
  return read(doc);
}
inline Drug drugJson(std::string_view text) { return recordJson(text, readDrug); }
inline Regimen regimenJson(std::string_view text) { return recordJson(text, readRegimen); }
inline Product productJson(std::string_view text) { return recordJson(text, readProduct); }

// A dose-line patient: age in months, measured weight, adult defaults, rejected weight.
inline DosePatient P(std::optional<double> age, std::optional<double> kg, bool adult = false, bool unknown = false) {
  DosePatient p;
  p.ageMonths = age;
  p.weightKg = kg;
  p.adult = adult;
  p.weightUnknown = unknown;
  return p;
}

// A prescription patient: age, weight (measured, or estimated when `estimated`), adult defaults.
inline RxPatient rxP(std::optional<double> age, std::optional<double> kg, bool estimated = false, bool adult = false) {
  RxPatient p;
  p.ageMonths = age;
  p.weightKg = kg;
  p.weightEstimated = estimated;
  p.adult = adult;
  return p;
}

}  // namespace tivra::test
