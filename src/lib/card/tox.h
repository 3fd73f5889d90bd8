// Overdose plans: which substance (or substances) a poisoning query names, the screen that answers
// it, and the poisoning card's lines left out or chosen for that substance.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/parse/query.h"
#include "lib/rules/rules.h"

namespace tivra {

struct ToxPlan {
  std::string owner;  // "kind:id" or "NEED:" name
  std::optional<std::string> after;
  std::optional<HeroLine> hero;
  bool skeleton = false;
  bool noNaloxone = false;
  std::vector<std::string> agents;  // agent keys
  std::vector<std::string> drugs;   // drugs that are the substance itself
};

// Only for the overdose intent and a non-empty agent list.
std::optional<ToxPlan> toxPlan(const ParsedQuery& pq, const std::vector<Hit>& hits, const std::vector<Drug>& drugs,
                               const std::vector<ToxAgent>& agents);
Exclusion toxExclude(const std::string& cardId, const Card& card, Exclusion exclusion, const std::optional<ToxPlan>& plan);
std::optional<HeroLine> toxRaise(const std::string& cardId, const std::optional<ToxPlan>& plan);
// A table word at its first occurrence in the text (case ignored, spaces collapsed); a word that
// begins with Hangul must not continue a Hangul or Latin word.
bool toxWordIn(std::string_view raw, std::string_view word);

}  // namespace tivra
