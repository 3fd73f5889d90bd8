// Small UTF-16 text helpers and the name tests shared by the card answer rules.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lib/card/card.h"
#include "lib/text/utf16.h"

namespace tivra::cardhero_detail {

using U = std::u16string;

inline bool has(const U& s, const U& x) { return !x.empty() && s.find(x) != U::npos; }
inline bool startsWith(const U& s, const U& p) { return s.size() >= p.size() && s.compare(0, p.size(), p) == 0; }
U trim(const U& s);
U lower(const U& s);
U noSpaces(const U& s);
// Every text of the exclusion's lines found in the line.
bool excludedLine(const std::string& line, const AnswerExclusion& ex);

// The name stands as the subject of its sentence ("와파린 + …:", "다비가트란: …").
bool isSubject(const U& line, size_t pos, size_t len);
// The name stands in a list of drugs to avoid ("피할 약: …", "… 금기").
bool inAvoidList(const U& line, size_t pos, size_t len);

struct ExtraName {
  const char* name;
  const char* drugId;  // may be null
  std::vector<const char*> patterns;
};
const std::vector<ExtraName>& extraNames();

const Drug* drugById(const std::vector<Drug>& drugs, const OptText& id);

}  // namespace tivra::cardhero_detail
