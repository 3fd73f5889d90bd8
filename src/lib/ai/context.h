// ai/: the AI assistant's pure side: the evidence bundle of a card question and this device's identifier.
// The evidence bundle of a card question: the open item and the items the question found, each
// summarised as headed lines, numbered "[Ln]" across the bundle and cut to a character budget by
// equal shares. Lengths are UTF-16 units.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/data/records.h"
#include "lib/search/hit.h"

namespace tivra {

inline constexpr size_t kAiMaxEvidence = 12'000;
// LINE_TAG: the pattern of a numbered line.
inline constexpr const char* kLineTag = R"(^\[L(\d{1,4})\] ?(.*)$)";

struct EvidenceCard {
  std::string id;  // "card:", "drug:" or "set:" and the record's id
  std::string title;
  std::string text;                  // lines
  std::vector<std::string> sources;  // "S" and digits, first-seen order, no repeats
};

struct AskPatient {
  std::optional<double> ageMonths, weightKg;
};

struct AskContext {
  std::vector<EvidenceCard> cards;
  std::optional<AskPatient> patient;  // present only when one of its values is known
};

// One item of evidence: a card, a drug or a set record.
struct EvidenceItem {
  std::variant<const Card*, const Drug*, const Set*> ref;
  std::string kind() const;  // "card", "drug" or "set"
  std::string id() const;
};

// itemSummary: the item as a title and headed lines (not yet numbered or cut).
EvidenceCard itemSummary(const EvidenceItem& item, const std::vector<Drug>& drugs);
// numberLines: every line (each " / " item of a headed line apart) tagged "[Ln] ", the counter running
// across the items from `start`.
void numberLines(std::vector<EvidenceCard>& cards, int start = 1);
// clipCards: the texts cut to the budget (max minus the titles' length) by equal shares.
void clipCards(std::vector<EvidenceCard>& cards, size_t max = kAiMaxEvidence);
// buildAskContext: the open item first, then up to 2 searched items not already taken; summarised,
// numbered from 1 and cut.
AskContext buildAskContext(const std::optional<EvidenceItem>& open, const std::vector<EvidenceItem>& searched,
                           const std::vector<Drug>& drugs, std::optional<double> ageMonths,
                           std::optional<double> weightKg);
// askHits: at most `max` card, drug or set hits usable as evidence: exact ones or those of the top score.
std::vector<EvidenceItem> askHits(const std::vector<Hit>& hits, size_t max = 4);

struct ContextLine {
  std::string item;  // the EvidenceCard id
  std::string text;  // the line without its tag
};
// contextLines: line number -> where it came from; the first occurrence of a number wins.
std::map<int, ContextLine> contextLines(const AskContext& context);

// The bundle as the JSON the ask function reads.
std::string askContextJson(const AskContext& context);

}  // namespace tivra
