// Drugs, regimens and products for dose tests, written as the data's own JSON.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "lib/json.h"
#include "lib/records.h"

namespace tivra::test {

inline Drug drugJson(std::string_view text) {
  rapidjson::Document doc;
  std::string err;
  if (!json::parse(text, doc, &err)) throw std::runtime_error("bad fixture: " + err);
  return readDrug(doc);
}

inline Regimen regimenJson(std::string_view text) {
  rapidjson::Document doc;
  std::string err;
  if (!json::parse(text, doc, &err)) throw std::runtime_error("bad fixture: " + err);
  return readRegimen(doc);
}

inline Product productJson(std::string_view text) {
  rapidjson::Document doc;
  std::string err;
  if (!json::parse(text, doc, &err)) throw std::runtime_error("bad fixture: " + err);
  return readProduct(doc);
}

}  // namespace tivra::test
