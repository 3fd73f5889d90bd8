// Laboratory values of a parsed query: canonical keys, high/low directions, the screens a value
// points to, and the blood-pressure and sodium tests the search rules ask.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/parse/query.h"

namespace tivra {

// Canonical key of a lab name ("칼륨" -> "k"); any other name lower-cased.
std::string labKey(std::string_view name);
// "high", "low" or none.
std::optional<std::string> labDir(std::string_view name, double value, bool mmol);
// "kind:id" texts of the screens the labs point to, without repeats, in first-found order.
std::vector<std::string> labLeads(const ParsedQuery& pq, const std::optional<std::string>& group);

bool severePregnancyBp(const ParsedQuery& pq);
bool lowBpAntihypertensive(const ParsedQuery& pq);
bool naNotLow(const ParsedQuery& pq);

}  // namespace tivra
