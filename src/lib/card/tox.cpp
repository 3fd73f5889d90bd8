// Overdose plans from the agent table.
#include "lib/card/tox.h"

#include <algorithm>

#include "lib/text/norm.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

// Turns an overdose query into a plan and applies that plan to the poisoning card. toxPlan
// collects agents from drugs named in the query, from the leading search hits and from the agents'
// own words. A single agent passes its settings to the plan, while several agents lead to the bare
// poisoning card. toxExclude then uses the plan to hide card lines and drugs, and toxRaise gives
// the line to put forward.
bool isHangulSyl(char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; }
bool isLatin(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::u16string collapsed(std::string_view s) { return toU16(ruleText(s)); }

bool noneHolds(const ToxAgent& a, std::string_view raw) {
  return std::any_of(a.none.begin(), a.none.end(), [&](const std::string& w) { return toxWordIn(raw, w); });
}

// An agent covers a drug either by listing its id or by a pattern on the drug's class. A drug
// without a class can match only by id.
bool namesDrug(const ToxAgent& a, const Drug& d) {
  if (std::find(a.drugs.begin(), a.drugs.end(), d.id) != a.drugs.end()) return true;
  return a.classRe && d.class_ && a.classRe->test(std::string_view(*d.class_));
}

const Drug* drugById(const std::vector<Drug>& drugs, const std::string& id) {
  for (const Drug& d : drugs)
    if (d.id == id) return &d;
  return nullptr;
}

}  // namespace

bool toxWordIn(std::string_view raw, std::string_view word) {
  std::u16string text = collapsed(raw), w = collapsed(word);
  if (w.empty()) return false;
  size_t at = text.find(w);
  if (at == std::u16string::npos) return false;
  // Hangul words must start at a boundary: "철" is refused in "지하철" because the syllable "하" comes
  // before it. A digit or a space before the word is accepted.
  if (isHangulSyl(w[0]) && at > 0 && (isHangulSyl(text[at - 1]) || isLatin(text[at - 1]))) return false;
  return true;
}

std::optional<ToxPlan> toxPlan(const ParsedQuery& pq, const std::vector<Hit>& hits, const std::vector<Drug>& drugs,
                               const std::vector<ToxAgent>& agents) {
  if (pq.intent != "overdose" || agents.empty()) return std::nullopt;
  std::vector<const ToxAgent*> found;
  std::vector<std::string> own;
  // Keeps each agent once, because the number of agents found later decides between a single-agent
  // plan and a mixed one.
  auto addAgent = [&](const ToxAgent* a) {
    if (std::find(found.begin(), found.end(), a) == found.end()) found.push_back(a);
  };
  // A drug adds at most one agent, the first in table order that names it and is not blocked by
  // its exclusion words. The order of the table therefore sets priority.
  auto fromDrug = [&](const Drug& d) {
    for (const ToxAgent& a : agents) {
      if (noneHolds(a, pq.raw) || !namesDrug(a, d)) continue;
      addAgent(&a);
      if (std::find(own.begin(), own.end(), d.id) == own.end()) own.push_back(d.id);
      return;
    }
  };
  for (const Drug& d : drugs) {
    bool named = false;
    for (const std::string& t : pq.tokens) {
      named = named || t == norm(d.name_ko) || t == norm(d.name_en);
      for (const std::string& a : d.aliases) named = named || t == norm(a);
    }
    if (named) fromDrug(d);
  }
  // Only the first three hits are read, and a drug hit counts only if it is exact or comes from a
  // product.
  for (size_t i = 0; i < hits.size() && i < 3; ++i) {
    const Hit& h = hits[i];
    if (h.kind == "drug" && (h.productSeq || h.exact))
      if (const Drug* d = drugById(drugs, h.id)) fromDrug(*d);
    if (h.kind == "dict")
      if (auto e = std::get_if<const DictEntry*>(&h.ref))
        for (const ToxAgent& a : agents)
          if (a.dictRe && (a.dictRe->test((*e)->ko) || a.dictRe->test((*e)->en))) {
            addAgent(&a);
            break;
          }
  }
  // Unlike a drug or dictionary hit, this pass adds every agent whose words occur. It records no
  // drug ids.
  for (const ToxAgent& a : agents) {
    if (noneHolds(a, pq.raw)) continue;
    if (std::any_of(a.words.begin(), a.words.end(), [&](const std::string& w) { return toxWordIn(pq.raw, w); }))
      addAgent(&a);
  }
  if (found.empty()) return std::nullopt;
  ToxPlan plan;
  for (const ToxAgent* a : found) plan.agents.push_back(a->key);
  plan.drugs = own;
  bool opioid = std::find(plan.agents.begin(), plan.agents.end(), "opioid") != plan.agents.end();
  // One opioid among several agents is enough to keep naloxone on the card.
  plan.noNaloxone = !opioid;
  // With two or more agents no single agent's hero or follow-up applies, so both stay unset.
  if (found.size() >= 2) {
    plan.owner = "card:poisoning";
    plan.skeleton = true;
    return plan;
  }
  const ToxAgent& a = *found.front();
  plan.owner = a.owner;
  plan.after = a.after;
  plan.hero = a.hero;
  // A lone agent without a hero line also gets the skeleton when its owner is the poisoning card.
  plan.skeleton = a.skeleton || (!a.hero && a.owner == "card:poisoning");
  return plan;
}

// Works on its own copy of the exclusion and returns it unchanged for other cards or without a
// plan.
Exclusion toxExclude(const std::string& cardId, const Card& card, Exclusion ex, const std::optional<ToxPlan>& plan) {
  if (cardId != "poisoning" || !plan) return ex;
  std::vector<const std::string*> lines;
  for (auto& l : card.primary) lines.push_back(&l);
  for (auto& l : card.alternatives) lines.push_back(&l);
  auto exclude = [&](const std::string& l) {
    if (std::find(ex.lines.begin(), ex.lines.end(), l) == ex.lines.end()) ex.lines.push_back(l);
  };
  if (plan->noNaloxone) {
    for (auto* l : lines)
      if (l->find("날록손") != std::string::npos) exclude(*l);
    ex.drugs.insert("inj_naloxone");
  }
  if (plan->skeleton)
    for (auto* l : lines) exclude(*l);
  // Must run after the exclusions above, since it takes the first line holding the hero text back
  // out, even if the naloxone step or the caller had put it there.
  if (plan->hero && !plan->skeleton) {
    for (auto* l : lines)
      if (l->find(plan->hero->contains) != std::string::npos) {
        ex.lines.erase(std::remove(ex.lines.begin(), ex.lines.end(), *l), ex.lines.end());
        break;
      }
  }
  return ex;
}

// A skeleton plan raises nothing, in step with toxExclude, which hides all primary and alternative
// lines in that case.
std::optional<HeroLine> toxRaise(const std::string& cardId, const std::optional<ToxPlan>& plan) {
  if (cardId != "poisoning" || !plan || !plan->hero || plan->skeleton) return std::nullopt;
  return plan->hero;
}

}  // namespace tivra
