// card/: emergency cards: the answer of a card for a query and a patient, and the overdose plans.
// The answer of an emergency card for a query and a patient: which sentence answers, which weight
// row gives the big number, which amount in a sentence counts, which lines are not candidates,
// and how a long line is clipped. Every amount returned is a span of the card or one of its rows.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/parse/query.h"
#include "lib/data/records.h"
#include "lib/rules/rules.h"

namespace tivra {

using AnswerExclusion = Exclusion;

inline constexpr size_t HERO_MAX = 40;
inline constexpr size_t LEAD_MAX = 26;
inline constexpr size_t SAFETY_CLAUSE_MAX = 22;

struct RaiseTarget {
  std::string field;  // "primary", "alternatives", "pediatric", "cautions"
  std::string contains;
};

struct DrugMention {
  int lineIdx = 0;
  size_t pos = 0;  // UTF-16 index in the line
  std::string name;
  OptText drugId;
  std::string line;
};

struct LinePick {
  std::string field;
  int idx = 0;
  std::string line;
  std::string why;  // anchorLine: "neg", "topic", "lab"
  bool replace = false;
  std::string name, amount, by;  // doseChip: by "query" or "first"
};

struct AgeRange {
  OptNum min, max;
  bool minIncl = false, maxIncl = false;
  bool holds(double months) const;
};

struct VolumeLead {
  struct Part {
    std::string big;
    int idx = 0;
  };
  Part adult;
  std::optional<Part> child;
};

struct PerDoseText {
  std::string big, unit;
  int n = 0;
  std::string freq, daily;
};

struct DoseChipShown {
  std::string text;
  bool hasDose = false;
  std::optional<int> lineIdx;
  OptText pendingHero;
};

struct TextAmount {
  std::string big, unit;
  size_t start = 0, end = 0;  // UTF-16 span in the line
};

struct CardPatient {
  OptNum ageMonths, weightKg;
};

struct AgeBandPick {
  std::vector<std::string> missing;  // ["나이"] when the age is needed
  OptText segment;
};

// The name stem of a drug name or row label ("에피네프린 주사" -> "에피네프린").
std::string nameStem(std::string_view text);

std::optional<DrugMention> firstDrugMention(const Card& card, const std::vector<Drug>& drugs,
                                            const AnswerExclusion& ex = NO_EXCLUDE);
const WeightDose* heroRowOf(const Card& card, const std::vector<Drug>& drugs, const CardPatient& patient = {},
                           const AnswerExclusion& ex = NO_EXCLUDE);
bool hasChildRow(const Card& card, const std::vector<Drug>& drugs);

bool isRateRow(const WeightDose& row);
bool isChildRow(const WeightDose& row);
bool isFixedRow(const WeightDose& row);
bool isDailyRow(const WeightDose& row);
std::optional<int> dailySplit(std::string_view text);
std::optional<int> dailyRowSplit(const WeightDose& row);
std::string unitPerDose(std::string_view unit);
std::string splitFreqText(int n);
std::string dailyNoteRest(std::string_view note);

std::optional<VolumeLead> volumeLead(const Card& card, const std::vector<Drug>& drugs);
std::optional<LinePick> anchorLine(const Card& card, const std::vector<Drug>& drugs, std::string_view raw,
                                   const std::vector<LabValue>& labs = {}, const std::vector<std::string>& termWords = {});
std::optional<LinePick> doseChip(const Card& card, const std::vector<Drug>& drugs, const std::vector<std::string>& tokens,
                                 const DoseChipShown& shown, const AnswerExclusion& ex = NO_EXCLUDE);
std::optional<LinePick> raisedLine(const Card& card, const std::optional<RaiseTarget>& target,
                                   const AnswerExclusion& ex = NO_EXCLUDE);
AnswerExclusion cardExclude(const Card& card, const std::vector<Drug>& drugs, std::string_view raw,
                            const AnswerExclusion& zero = NO_EXCLUDE);
int topLineIdx(const Card& card, const AnswerExclusion& ex = NO_EXCLUDE);

std::optional<TextAmount> amountInText(std::string_view line, size_t from = 0);
std::optional<PerDoseText> perDoseInText(std::string_view line, size_t from = 0);

std::optional<AgeRange> parseAgeBand(std::string_view head);
std::optional<AgeBandPick> pickAgeBandSegment(std::string_view line, OptNum ageMonths);

std::string clipClause(const OptText& text, size_t max);

}  // namespace tivra
