// One search pass of the pipeline: lab leads and colloquial terms lead, the general rows follow,
// dictionary rows are put in their place, then the tool rows.
#include <algorithm>

#include "lib/hangul/letters.h"
#include "lib/text/norm.h"
#include "lib/parse/group.h"
#include "lib/parse/labs.h"
#include "lib/pipeline/pipeline.h"
#include "lib/search/rank.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

// Turns one parsed query into ordered rows. core collects lead rows from lab values and matched
// terms, runs the index search on the tokens the terms did not use, merges the two without
// repeating a target, and lets dictionaryOrder place the dictionary rows. search wraps core, adds
// the tool rows and drops a result that a consonant-only query found in the dictionary alone. Each
// pass overwrites lastTerms_, so a caller that needs the matched terms must read them before the
// next search.
bool has(std::string_view s, std::string_view w) { return s.find(w) != std::string_view::npos; }
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool isWardId(const std::string& id) { return startsWith(id, "inpatient_") || startsWith(id, "ward_"); }

bool onlyConsonants(const std::string& t) {
  std::u16string u = toU16(t);
  return !u.empty() && std::all_of(u.begin(), u.end(), [](char16_t c) { return hangul::isConsonant(c); });
}

bool isVaccine(const Hit& h) {
  auto e = std::get_if<const DictEntry*>(&h.ref);
  if (!e) return false;
  return has((*e)->cls, "백신") || has((*e)->cls, "톡소이드") || startsWith((*e)->atc, "J07");
}

}  // namespace

// The later members read env_.data, so env_ must be initialised before them; the declaration order
// in the class decides that, not the order written here.
SearchPipeline::SearchPipeline(PipelineEnv env)
    : env_(std::move(env)),
      integrity_(readIntegrity(env_.data.integrity)),
      purposes_(readPurposes(env_.data.purposes)),
      pairs_(noTypoPairs(env_.data)) {}

std::optional<Hit> SearchPipeline::resolve(const std::string& key) const {
  auto go = parseGo(key);
  if (!go) return std::nullopt;
  const IndexEntry* e = env_.index.entry(go->kind, go->id);
  if (!e) return std::nullopt;
  Hit h = hitOf(*e);
  return h;
}

// The result runs: dictionary rows named exactly like the query, lifted ones, the main rows, then
// the other dictionary rows. With an exact drug row among the main rows, no dictionary row goes
// ahead of them.
std::vector<Hit> SearchPipeline::dictionaryOrder(std::vector<Hit> rows, const ParsedQuery& pq) const {
  std::vector<Hit> main, dict;
  for (Hit& h : rows) (h.kind == "dict" ? dict : main).push_back(std::move(h));
  if (dict.empty()) return main;
  // A missing field counts as 9 and so fails the limit of 3; product rows and old rows do not
  // qualify either.
  bool exactDrug = std::any_of(main.begin(), main.end(), [](const Hit& h) {
    return h.kind == "drug" && h.exact && !h.productSeq && !h.old && h.field.value_or(9) <= 3;
  });
  std::string raw = norm(pq.raw);
  std::vector<Hit> exact, lifted, rest;
  for (Hit& h : dict) {
    bool named = false;
    if (!exactDrug && !h.lift) {
      auto e = std::get_if<const DictEntry*>(&h.ref);
      named = norm(h.title) == raw || (e && (norm((*e)->ko) == raw || norm((*e)->en) == raw));
    }
    if (named) exact.push_back(std::move(h));
    else if (!exactDrug && h.lift) lifted.push_back(std::move(h));
    else rest.push_back(std::move(h));
  }
  // Unless the query speaks of vaccination, vaccines sink to the end of the remaining rows; the
  // stable partition keeps the ranking inside both halves.
  if (!has(pq.raw, "백신") && !has(pq.raw, "예방접종") && !has(pq.raw, "접종"))
    std::stable_partition(rest.begin(), rest.end(), [](const Hit& h) { return !isVaccine(h); });
  std::vector<Hit> out;
  for (auto* part : {&exact, &lifted, &main, &rest})
    for (Hit& h : *part) out.push_back(std::move(h));
  return out;
}

std::vector<Hit> SearchPipeline::core(const ParsedQuery& pq) {
  std::optional<std::string> group = patientGroup(pq);
  std::vector<std::string> leads = labLeads(pq, group);
  std::vector<std::string> tokens = pq.tokens;
  // Lab names leave the tokens only when they produced leads; otherwise they stay available to the
  // term match and the general search.
  if (!leads.empty())
    for (const LabValue& l : pq.labs) {
      std::string n = norm(l.name);
      tokens.erase(std::remove(tokens.begin(), tokens.end(), n), tokens.end());
    }
  TermResult terms = env_.termIndex.match(tokens);
  lastTerms_ = terms.matches;

  std::vector<std::string> general;
  for (const std::string& t : stripModifiers(tokens))
    if (std::find(terms.used.begin(), terms.used.end(), t) == terms.used.end()) general.push_back(t);
  general = env_.index.joinSpaced(general);
  std::vector<Hit> rows;
  if (!general.empty()) {
    ParsedQuery g = pq;
    g.tokens = general;
    rows = env_.index.search(g);
  }
  if (terms.matches.empty() && leads.empty()) return dictionaryOrder(std::move(rows), pq);

  // Lead rows: the lab leads as one pseudo-term, then each matched term.
  std::vector<Hit> leadRows;
  // Adds the target of a key once; the first call wins, and keys that do not resolve are skipped.
  // Scores fall by one per row, 1000, 999, 998, so the order of calls is the order of rank.
  auto addLead = [&](const std::string& key, bool pinned) {
    auto go = parseGo(key);
    if (!go) return;
    for (const Hit& h : leadRows)
      if (h.kind == go->kind && h.id == go->id) return;
    std::optional<Hit> h = resolve(key);
    if (!h) return;
    h->score = 1000 - static_cast<double>(leadRows.size());
    h->pin = pinned;
    const IndexEntry* e = env_.index.entry(h->kind, h->id);
    if (e) {
      if (auto d = std::get_if<const Drug*>(&e->ref)) h->ageNote = ageMismatch(group, **d, pq.ageMonths);
      if (auto c = std::get_if<const Card*>(&e->ref)) h->ageNote = ageMismatch(group, ageScope(**c));
      if (auto s = std::get_if<const Set*>(&e->ref)) {
        h->ageNote = ageMismatch(group, ageScope(**s));
        const std::string& t = (*s)->name;
        // The sex and pregnancy notes are set only while ageNote is empty, so an age mismatch
        // found first is never overwritten.
        if (!h->ageNote && pq.pregnant && has(t, "비임신")) {
          bool says = std::any_of((*s)->items.begin(), (*s)->items.end(),
                                  [](const SetItem& it) { return !it.addon && has(it.label, "임신"); });
          if (!says) h->ageNote = "임신 제외";
        }
        if (!h->ageNote && pq.sex == "M" && !has(t, "남성") &&
            (has(t, "여성") || has(t, "여자") || has(t, "질염") || has(t, "월경") || has(t, "임신")))
          h->ageNote = "여성 대상";
      }
    }
    leadRows.push_back(std::move(*h));
  };
  for (const std::string& key : leads) addLead(key, true);
  bool infant = group == "child" && pq.ageMonths && *pq.ageMonths < 24;
  for (const TermMatch& m : terms.matches) {
    if (env_.rules.weakTerm(m.word, pq.raw)) continue;
    // The narrowest list goes first because addLead ignores repeats: with go_infant {a} and go {b,
    // a}, an infant gets a at 1000 and b at 999.
    if (infant)
      for (auto& k : m.term->go_infant) addLead(k, false);
    if (group == "child")
      for (auto& k : m.term->go_child) addLead(k, false);
    for (auto& k : m.term->go) addLead(k, false);
  }

  static const char* const common[] = {"수액", "두통", "중독", "진통제", "통증", "두통약", "변비"};
  bool allCommon = !terms.used.empty() && std::all_of(terms.used.begin(), terms.used.end(), [](const std::string& t) {
    return std::any_of(std::begin(common), std::end(common), [&](const char* c) { return t == c; });
  });
  // When every used term is one of these broad words, an exact first general row outranks the term
  // leads. It gets 1001, above the leads' 1000, and its own lead row is erased first so the target
  // does not appear twice.
  if (allCommon && leads.empty()) {
    auto first = std::find_if(rows.begin(), rows.end(), [](const Hit& h) { return h.kind != "dict" && h.kind != "tool"; });
    if (first != rows.end() && first->exact && !first->ageNote) {
      Hit h = *first;
      h.score = 1001;
      leadRows.erase(std::remove_if(leadRows.begin(), leadRows.end(), [&](const Hit& x) { return x.sameTarget(h); }),
                     leadRows.end());
      leadRows.insert(leadRows.begin(), std::move(h));
    }
  }
  // A ward query brings a ward card to the front. One already among the leads just moves and keeps
  // its score; otherwise the first from the general rows is copied in with 1002, above the 1001
  // given earlier.
  if ((has(pq.raw, "병동") || has(pq.raw, "입원")) && leads.empty()) {
    auto ward = std::find_if(leadRows.begin(), leadRows.end(), [](const Hit& h) { return h.kind == "card" && isWardId(h.id); });
    if (ward != leadRows.end()) {
      Hit h = std::move(*ward);
      leadRows.erase(ward);
      leadRows.insert(leadRows.begin(), std::move(h));
    } else {
      auto g = std::find_if(rows.begin(), rows.end(), [](const Hit& h) { return h.kind == "card" && isWardId(h.id); });
      if (g != rows.end()) {
        Hit h = *g;
        h.score = 1002;
        leadRows.insert(leadRows.begin(), std::move(h));
      }
    }
  }

  std::vector<Hit> head = leadRows, dict;
  for (Hit& h : rows) {
    bool led = std::any_of(leadRows.begin(), leadRows.end(), [&](const Hit& l) { return l.sameTarget(h); });
    // A product row stays even when its target already leads; other rows with a leading target are
    // dropped.
    if (h.productSeq || !led) (h.kind == "dict" ? dict : head).push_back(std::move(h));
  }
  // Ordering by age comes before the cut, so it decides which rows fall off. Dictionary rows are
  // appended afterwards and do not count towards SEARCH_LIMIT.
  head = ageOrder(std::move(head));
  if (head.size() > SEARCH_LIMIT) head.resize(SEARCH_LIMIT);
  for (Hit& h : dict) head.push_back(std::move(h));
  return dictionaryOrder(std::move(head), pq);
}

std::vector<Hit> SearchPipeline::search(const ParsedQuery& pq) {
  std::vector<Hit> rows = core(pq);
  addTools(rows, pq);
  bool consonants = !pq.tokens.empty() && std::all_of(pq.tokens.begin(), pq.tokens.end(), onlyConsonants);
  // One row of another kind, a tool included, is enough to keep the whole list.
  if (consonants && std::all_of(rows.begin(), rows.end(), [](const Hit& h) { return h.kind == "dict"; })) return {};
  return rows;
}

}  // namespace tivra
