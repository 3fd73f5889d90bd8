// The patient group of a parsed query and the age tags of result rows.
#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/parse/query.h"
#include "lib/data/records.h"

namespace tivra {

// "child", "teen", "adult" or none.
std::optional<std::string> patientGroup(const ParsedQuery& pq);

// "adult", "child" or "all": a set's or card's stored population; every other kind is "all".
std::string ageScope(const Set& s);
std::string ageScope(const Card& c);

// Age tag of a drug row: "허가 연령 밖" or none.
std::optional<std::string> ageMismatch(const std::optional<std::string>& group, const Drug& d,
                                       std::optional<int> ageMonths);
// Age tag of a row of another kind, by its scope: "성인 기준", "소아 기준" or none.
std::optional<std::string> ageMismatch(const std::optional<std::string>& group, std::string_view scope);

// Rows without an age note first, then those with one, each in their previous order.
template <class Hit>
std::vector<Hit> ageOrder(std::vector<Hit> hits) {
  std::stable_partition(hits.begin(), hits.end(), [](const Hit& h) { return !h.ageNote; });
  return hits;
}

}  // namespace tivra
