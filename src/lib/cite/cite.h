// cite/: source names in displayed lines: what counts as one, taking them out of a line or an HTML
// fragment, and the per-line source list of a card. The data keeps its sources; only what is shown changes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/records.h"

namespace tivra {

// The organisation, guideline, textbook, trial and reference names that count as sources.
const std::vector<std::string_view>& CITE_ORGS();

// One line of the folded source list: where it stood (empty for a fragment), its text without the
// source names, and the names as written.
struct CiteLine {
  std::string where, text;
  std::vector<std::string> cites;
  bool operator==(const CiteLine&) const = default;
};

// Whether a trimmed piece of a bracket is a source name (not an evidence-level word, no clinical number).
bool isCite(std::string_view piece);

struct SplitCite {
  std::string text;
  std::vector<std::string> cites;
};
// The line without its bracketed source names, and the names removed; unchanged with none.
SplitCite splitCite(std::string_view line);

// The same on every text run of an HTML fragment that holds "("; tags and attributes stay.
std::string stripCitesHtml(std::string_view html);
struct StrippedHtml {
  std::string html;
  std::vector<CiteLine> lines;  // decoded; one per distinct text and sources
};
StrippedHtml stripCitesHtmlCollect(std::string_view html);

// The card's lines that carry sources, with their places ("1차 처치 1", "체중별 용량", ...).
std::vector<CiteLine> cardCiteLines(const Card& card);

}  // namespace tivra
