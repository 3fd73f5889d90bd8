// JSON writing for the probe's prep, renal and calc verbs: a small object builder that leaves
// absent values out, and the JSON of a preparation line, a renal result and a calculation result.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "lib/calc/renal.h"
#include "lib/calc/weight_row.h"
#include "lib/sheet/prep.h"

namespace tivra::probe {

class JsonObj {
 public:
  JsonObj& raw(const char* key, const std::string& json);
  JsonObj& str(const char* key, const std::optional<std::string>& v);
  JsonObj& num(const char* key, const std::optional<double>& v);
  JsonObj& pair(const char* key, const std::optional<Pair>& v);
  JsonObj& flag(const char* key, bool v);  // written only when true
  JsonObj& strs(const char* key, const std::vector<std::string>& v);
  std::string done() const { return s_ + "}"; }

 private:
  std::string s_ = "{";
};

// The numbers of a JSON list (other items skipped); empty when v is not a list.
std::vector<double> numberList(const rapidjson::Value* v);

std::string pairJson(Pair p);
std::string prepLineJson(const PrepLine& line);
std::string renalJson(const RenalStatus& status, const RenalResult& result);
std::string calcJson(const CalcResult& r);

}  // namespace tivra::probe
