// Rank chain: pin, age tag, score, pop, exact, product, field, kind, local.
#include "lib/search/rank.h"

namespace tivra {

// Compares rows through a chain in which each step counts only when the earlier ones are equal,
// and collects the top rows that the chain cannot separate. tieOf needs rows already sorted by
// compareRank, because it measures each against the first and stops at the first difference.
int kindOrder(const std::string& kind) {
  if (kind == "set") return 0;
  if (kind == "card") return 1;
  if (kind == "drug") return 2;
  return 3;
}

namespace {
int firstTrue(bool a, bool b) { return a == b ? 0 : (a ? -1 : 1); }
bool mainKind(const Hit& h) { return h.kind == "card" || h.kind == "set" || h.kind == "drug"; }
}  // namespace

int compareRank(const Hit& a, const Hit& b) {
  if (int c = firstTrue(a.pin, b.pin)) return c;
  if (int c = firstTrue(!a.ageNote, !b.ageNote)) return c;
  if (a.score != b.score) return a.score > b.score ? -1 : 1;
  if (int c = firstTrue(!a.pop, !b.pop)) return c;
  if (int c = firstTrue(a.exact, b.exact)) return c;
  if (a.id == b.id)
    if (int c = firstTrue(a.productSeq.has_value(), b.productSeq.has_value())) return c;
  // A row without a field counts as 9, so it falls behind rows with a lower field number.
  int fa = a.field.value_or(9), fb = b.field.value_or(9);
  if (fa != fb) return fa < fb ? -1 : 1;
  int ka = kindOrder(a.kind), kb = kindOrder(b.kind);
  if (ka != kb) return ka < kb ? -1 : 1;
  return firstTrue(!a.local, !b.local);
}

std::vector<Hit> tieOf(const std::vector<Hit>& hits, size_t max) {
  if (hits.empty() || !mainKind(hits[0]) || hits[0].pin) return {};
  std::vector<Hit> held{hits[0]};
  for (size_t i = 1; i < hits.size() && held.size() < max; ++i) {
    const Hit& h = hits[i];
    bool seen = false;
    for (const Hit& t : held) seen = seen || t.sameTarget(h);
    // A repeated target is skipped before the tie test, so it neither ends the run nor takes a
    // place.
    if (seen) continue;
    if (!mainKind(h) || compareRank(hits[0], h) != 0) break;
    held.push_back(h);
  }
  if (held.size() < 2) return {};
  return held;
}

}  // namespace tivra
