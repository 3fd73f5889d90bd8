// The recall and sale-suspension records of products (recall.json) and the rule that moves recalled
// products to the end of every product list.
#pragma once
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/records.h"

namespace tivra {

struct RecallRecord {
  std::string date;    // "YYYYMMDD" as stored
  std::string reason;
  bool forced = false;  // ordered by the agency ("Y"), else by the company
};
struct RecallFile {
  std::string fetched;
  std::map<std::string, std::vector<RecallRecord>> item;  // newest first
};
// None when the text is not a JSON object; records that are not lists of strings are skipped.
std::optional<RecallFile> readRecallFile(std::string_view text);

// The product's records, newest first; empty without a file or code.
const std::vector<RecallRecord>& recallOf(const RecallFile* recall, const std::string& seq);
// Recalled products last in every drug's product list, order kept otherwise; nothing without a file.
void applyRecall(std::vector<Drug>& drugs, const RecallFile* recall);

// The unrecalled entries of a list followed by the recalled ones, each part in its order.
template <class T, class SeqOf>
void demoteRecalled(std::vector<T>& list, SeqOf seqOf, const RecallFile* recall) {
  if (!recall || recall->item.empty()) return;
  std::stable_partition(list.begin(), list.end(), [&](const T& x) { return recallOf(recall, seqOf(x)).empty(); });
}

// "YYYYMMDD" written "YYYY-MM-DD"; another non-empty text unchanged; an empty text "날짜 없음".
std::string recallDate(std::string_view text);

}  // namespace tivra
