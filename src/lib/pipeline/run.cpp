// SearchPipeline::run: parse, search, repair or correct, then the ordering rules of the top rows,
// the tie, and the notation block.
#include <algorithm>

#include "lib/hangul/keyboard.h"
#include "lib/text/jsnum.h"
#include "lib/text/norm.h"
#include "lib/parse/labs.h"
#include "lib/pipeline/pipeline.h"
#include "lib/search/rank.h"

namespace tivra {
namespace {

// Takes the typed text through a first search, then a keyboard-layout conversion or a typo
// correction, and then a fixed sequence of reorderings of the found rows. Each reordering works on
// the list the one before it left, so a later pin can push an earlier one down. The parsed query,
// rows and terms are replaced together when a repair is accepted, so they describe the same
// search. The ordering rules, purpose choice and notation block read the text as typed, while the
// lab and poisoning rules read the parsed query, which may be the repaired one.
bool blank(std::string_view q) { return ruleText(q).empty(); }

// An empty list also passes. Pill rows do not count as a find, because an imprint row can appear
// for Latin letters that were really Korean typed on the wrong layout.
bool onlyPillTools(const std::vector<Hit>& rows) {
  return std::all_of(rows.begin(), rows.end(), [](const Hit& h) { return h.kind == "tool" && h.id == "pills"; });
}

// A drug of the plan, or a set whose first item is one.
bool ownScreen(const Hit& h, const ToxPlan& plan) {
  auto own = [&](const std::string& id) { return std::find(plan.drugs.begin(), plan.drugs.end(), id) != plan.drugs.end(); };
  if (h.kind == "drug") return own(h.id);
  // The emptiness test must come before front(), which is undefined on an empty list.
  if (auto s = std::get_if<const Set*>(&h.ref); s && h.kind == "set") return !(*s)->items.empty() && own((*s)->items.front().drug);
  return false;
}

// The first blood pressure in the query as text: 80 with a diastolic of 50 gives "80/50", and 80
// alone gives "80". Empty when there is none.
std::string bpValue(const ParsedQuery& pq) {
  for (const LabValue& l : pq.labs)
    if (labKey(l.name) == "bp") return jsString(l.value) + (l.dia ? "/" + jsString(*l.dia) : "");
  return "";
}

std::string naValue(const ParsedQuery& pq) {
  for (const LabValue& l : pq.labs)
    if (labKey(l.name) == "na") return jsString(l.value);
  return "";
}

}  // namespace

PipelineResult SearchPipeline::run(std::string_view q) {
  PipelineResult res;
  const QueryRules& rules = env_.rules;
  ResolveFn resolveFn = [this](const std::string& key) { return resolve(key); };

  res.pq = parseQuery(stripRenalValues(q));
  std::vector<Hit> rows = search(res.pq);
  // Copied now because the next search overwrites lastTerms_, and the typo step below must judge
  // the terms of the first pass.
  std::vector<TermMatch> firstTerms = lastTerms_;
  res.terms = firstTerms;

  if ((rows.empty() || onlyPillTools(rows)) && !blank(q)) {
    if (auto conv = convertQwertyQuery(q)) {
      ParsedQuery cpq = parseQuery(stripRenalValues(*conv));
      std::vector<Hit> crows = search(cpq);
      // The conversion is accepted only if it finds something; otherwise the first query, rows and
      // terms stay as they were.
      if (!crows.empty()) {
        res.pq = std::move(cpq);
        rows = std::move(crows);
        res.terms = lastTerms_;
        res.converted = *conv;
      }
    }
  }
  // With no rows, a plain typo correction is tried, unless the first pass recognised a term. With
  // rows from an unconverted query, the branch below asks for the rescue form of the correction
  // instead.
  if (rows.empty() && !blank(q) && firstTerms.empty()) {
    if (auto fix = correct(res.pq, false, false)) {
      res.pq = std::move(fix->pq);
      rows = std::move(fix->rows);
      res.terms = std::move(fix->terms);
      res.fixed = std::move(fix->pairs);
    }
  } else if (!rows.empty() && !res.converted && !blank(q)) {
    if (auto fix = correct(res.pq, true, true)) {
      res.pq = std::move(fix->pq);
      rows = std::move(fix->rows);
      res.terms = std::move(fix->terms);
      res.fixed = std::move(fix->pairs);
    }
  }

  rows = rules.order(q, std::move(rows), resolveFn);
  bool routed = !rules.matchRoutes(q).empty();

  std::optional<Hit> exactName;
  // After a typo fix or a routed query the name was not typed outright or the route decides the
  // top, so no exact name is pinned.
  if (res.fixed.empty() && !routed) exactName = exactNameHit(res.pq, rows);
  if (exactName) {
    // Drops the plain copies of the pinned target so it is not listed twice. Rows with a
    // productSeq stay, since they stand for a particular product.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const Hit& h) { return h.sameTarget(*exactName) && !h.productSeq; }),
               rows.end());
    exactName->pin = true;
    rows.insert(rows.begin(), *exactName);
  }

  res.tox = toxPlan(res.pq, rows, env_.data.drugs, rules.tox());
  if (res.tox) {
    if (!routed) rows = rules.pin(res.tox->owner, res.tox->after, std::move(rows), resolveFn);
    // The top row should not be one of the plan's own drugs or sets. The first other row moves up:
    // own A, own B, C becomes C, A, B. If all rows are the plan's own, nothing moves.
    if (!rows.empty() && ownScreen(rows.front(), *res.tox)) {
      auto other = std::find_if(rows.begin() + 1, rows.end(), [&](const Hit& h) { return !ownScreen(h, *res.tox); });
      if (other != rows.end()) {
        Hit h = std::move(*other);
        rows.erase(other);
        rows.insert(rows.begin(), std::move(h));
      }
    }
  }

  if (severePregnancyBp(res.pq)) {
    std::optional<Hit> card;
    auto it = std::find_if(rows.begin(), rows.end(), [](const Hit& h) { return h.kind == "card" && h.id == "eclampsia"; });
    if (it != rows.end()) {
      card = *it;
      rows.erase(it);
    } else {
      card = resolve("card:eclampsia");
    }
    if (card) {
      card->pin = true;
      // The card goes below the leading tool rows that score 2000 or more and above everything
      // else.
      auto at = std::find_if(rows.begin(), rows.end(), [](const Hit& h) { return !(h.kind == "tool" && h.score >= 2000); });
      rows.insert(at, *card);
    }
  }

  // At most one of these two pins applies, and low blood pressure is tested first.
  if (lowBpAntihypertensive(res.pq)) rows = rules.pin("NEED:혈압 " + bpValue(res.pq), std::nullopt, std::move(rows), resolveFn, "강압제");
  else if (naNotLow(res.pq)) rows = rules.pin("NEED:Na " + naValue(res.pq), std::nullopt, std::move(rows), resolveFn);

  std::vector<Hit> purposeTie;
  if (auto pick = pickPurpose(q, purposes_, rules)) {
    if (pick->chosen) {
      rows = rules.pin(pick->chosen->screen, std::nullopt, std::move(rows), resolveFn);
      res.purpose = PurposeChoice{pick->chosen->screen, pick->chosen->contains};
    } else {
      std::vector<Hit> cands;
      for (const Purpose* p : pick->choices) {
        auto go = parseGo(p->screen);
        if (!go) continue;
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const Hit& h) { return h.kind == go->kind && h.id == go->id && !h.productSeq; });
        std::optional<Hit> row = it != rows.end() ? std::optional<Hit>(*it) : resolve(p->screen);
        if (row) cands.push_back(*row);
      }
      // The current first row keeps its place and the candidates follow it. With rows X, P1, Y and
      // candidates P1, P2, the list becomes X, P1, P2, Y and the tie is X, P1, P2. Fewer than two
      // candidates, or an exact name, leave the order alone.
      if (cands.size() >= 2 && !rows.empty() && !exactName) {
        Hit first = rows.front();
        std::vector<Hit> out{first};
        for (Hit& c : cands)
          if (!c.sameTarget(first)) out.push_back(c);
        // Copied before the remaining rows are added, so that they do not join the tie.
        purposeTie = out;
        for (size_t i = 1; i < rows.size(); ++i) {
          bool taken = std::any_of(out.begin(), out.end(), [&](const Hit& h) {
            return h.sameTarget(rows[i]) && h.productSeq == rows[i].productSeq;
          });
          if (!taken) out.push_back(rows[i]);
        }
        rows = std::move(out);
        for (const Purpose* p : pick->choices) res.purposeChoices.push_back(p->key);
      }
    }
  }

  // The tie is taken from the final order, so it must follow all the pins; a purpose tie replaces
  // the computed one.
  res.tie = !purposeTie.empty() ? purposeTie : tieOf(rows);
  res.block = queryBlock(q, integrity_);
  res.hits = std::move(rows);
  return res;
}

}  // namespace tivra
