// Reordering by the safety table: a matched route puts its owner (or a judgment line) first, weak
// rules demote a top row; and the pin that other fixed rules use. Rows are moved, never rescored
// into new numbers of a dose.
#include <algorithm>

#include "lib/rules/rules.h"

namespace tivra {
namespace {

bool isFrontTool(const Hit& h) { return h.kind == "tool" && h.score >= 2000; }

bool keyOf(const std::string& key, std::string& kind, std::string& id) {
  size_t c = key.find(':');
  if (c == std::string::npos) return false;
  kind = key.substr(0, c);
  id = key.substr(c + 1);
  return true;
}

// The plain row (no product) of a screen among the rows, else the resolved screen.
std::optional<Hit> screenRow(const std::string& key, const std::vector<Hit>& rows, const ResolveFn& resolve,
                             bool resolveToo = true) {
  std::string kind, id;
  if (!keyOf(key, kind, id)) return std::nullopt;
  for (const Hit& h : rows)
    if (h.kind == kind && h.id == id && !h.productSeq) return h;
  if (resolveToo && resolve) return resolve(key);
  return std::nullopt;
}

bool isPlainOf(const Hit& h, const std::optional<Hit>& ref) {
  return ref && h.kind == ref->kind && h.id == ref->id && !h.productSeq;
}

// Judgment row, reference row, then the rest without the reference screen's plain rows.
std::vector<Hit> needArrange(const std::string& name, const std::optional<std::string>& after, std::vector<Hit> rows,
                             const ResolveFn& resolve, double top, const std::string& withheld) {
  std::optional<Hit> ref = after ? screenRow(*after, rows, resolve) : std::nullopt;
  std::vector<Hit> out;
  out.push_back(needRow(needLine(name, withheld), after, ref, top + 2));
  if (ref) {
    Hit r = *ref;
    r.score = top + 1;
    out.push_back(std::move(r));
  }
  for (Hit& h : rows)
    if (!isPlainOf(h, ref)) out.push_back(std::move(h));
  return out;
}

constexpr std::string_view NEED = "NEED:";

// The owner's row pinned first with at least top + 1, then the rows without its plain row.
void ownerFirst(Hit o, double top, std::vector<Hit>& rows, std::vector<Hit>& out) {
  o.score = std::max(o.score, top + 1);
  o.pin = true;
  out.push_back(o);
  bool removed = false;
  for (Hit& h : rows) {
    if (!removed && h.kind == o.kind && h.id == o.id && !h.productSeq) {
      removed = true;
      continue;
    }
    out.push_back(std::move(h));
  }
}

}  // namespace

std::vector<Hit> QueryRules::pin(const std::string& owner, const std::optional<std::string>& after, std::vector<Hit> hits,
                                 const ResolveFn& resolve, const std::optional<std::string>& withheld) const {
  std::vector<Hit> tools, others;
  for (Hit& h : hits) (isFrontTool(h) ? tools : others).push_back(std::move(h));
  double top = 0;
  for (const Hit& h : others) top = std::max(top, h.score);
  std::vector<Hit> out = std::move(tools);
  if (owner.rfind(NEED, 0) == 0) {
    std::string name = owner.substr(NEED.size());
    std::string w = withheld ? *withheld : withheldOf(others);
    for (Hit& h : needArrange(name, after, std::move(others), resolve, top, w)) out.push_back(std::move(h));
    return out;
  }
  std::optional<Hit> row = screenRow(owner, others, resolve);
  if (!row) {
    for (Hit& h : others) out.push_back(std::move(h));
    return out;
  }
  ownerFirst(*row, top, others, out);
  return out;
}

bool QueryRules::isWeakTarget(const Hit& h, std::string_view raw) const {
  std::string key = h.kind + ":" + h.id;
  return std::any_of(weak_.begin(), weak_.end(), [&](const WeakRule& r) { return r.target == key && weakHolds(r, raw); });
}

std::vector<Hit> QueryRules::order(std::string_view raw, std::vector<Hit> hits, const ResolveFn& resolve) const {
  if (ruleText(raw).empty() || (!hits.empty() && isFrontTool(hits.front()))) return hits;
  double top = hits.empty() ? 0 : hits.front().score;
  for (const RouteRule* r : matchRoutes(raw)) {
    if (r->owner.rfind(NEED, 0) == 0) {
      std::string withheld = withheldOf(hits);
      return needArrange(r->owner.substr(NEED.size()), r->after, std::move(hits), resolve, top, withheld);
    }
    std::optional<Hit> row = screenRow(r->owner, hits, resolve);
    if (!row) continue;
    std::vector<Hit> out;
    ownerFirst(*row, top, hits, out);
    hits = std::move(out);
    break;
  }
  // Weak demotion.
  for (int moves = 0; moves < 4 && !hits.empty() && isWeakTarget(hits.front(), raw); ++moves) {
    auto it = std::find_if(hits.begin() + 1, hits.end(),
                           [&](const Hit& h) { return h.kind != "dict" && !isWeakTarget(h, raw); });
    if (it == hits.end()) break;
    Hit h = std::move(*it);
    hits.erase(it);
    hits.insert(hits.begin(), std::move(h));
  }
  return hits;
}

}  // namespace tivra
