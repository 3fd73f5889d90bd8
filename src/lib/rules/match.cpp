// Rule words against a query (the parse of the last text cached), and the table look-ups that
// answer with a yes or a list: routes, weak terms, kept tokens, zero and raise rules.
#include <algorithm>

#include "lib/norm.h"
#include "lib/parse/labs.h"
#include "lib/rules/rules.h"
#include "lib/utf16.h"

namespace tivra {

const QueryRules::Text& QueryRules::text(std::string_view raw) const {
  if (!last_ || last_->raw != raw) last_ = Text{std::string(raw), toU16(ruleText(raw)), parseQuery(raw)};
  return *last_;
}

bool QueryRules::holds(const RuleWord& w, std::string_view raw) const {
  const Text& t = text(raw);
  if (w.dirLabel) {
    std::string key = labKey(*w.dirLabel);
    const char* want = w.dirHigh ? "high" : "low";
    for (const LabValue& l : t.pq.labs)
      if (labKey(l.name) == key && labDir(l.name, l.value, l.mmol) == want) return true;
    return false;
  }
  return w.re && w.re->test(std::u16string_view(t.rule));
}

bool QueryRules::anyHolds(const WordList& words, std::string_view raw) const {
  return std::any_of(words.begin(), words.end(), [&](const RuleWord& w) { return holds(w, raw); });
}

bool QueryRules::holdsGroups(const WordGroups& groups, std::string_view raw) const {
  if (groups.empty()) return false;
  return std::all_of(groups.begin(), groups.end(), [&](const WordList& g) { return anyHolds(g, raw); });
}

std::vector<const RouteRule*> QueryRules::matchRoutes(std::string_view raw) const {
  std::vector<const RouteRule*> out;
  for (const RouteRule& r : routes_)
    if (holdsGroups(r.all, raw) && !anyHolds(r.none, raw)) out.push_back(&r);
  // Most groups first, then later rows first.
  std::reverse(out.begin(), out.end());
  std::stable_sort(out.begin(), out.end(), [](const RouteRule* a, const RouteRule* b) { return a->all.size() > b->all.size(); });
  return out;
}

bool QueryRules::weakHolds(const WeakRule& r, std::string_view raw) const {
  if (r.unless.empty() && r.requires_.empty()) return false;
  if (!r.when.empty() && !holdsGroups(r.when, raw)) return false;
  if (!r.unless.empty() && !anyHolds(r.unless, raw)) return false;
  return !anyHolds(r.requires_, raw);
}

bool QueryRules::weakTerm(std::string_view word, std::string_view raw) const {
  std::string target = "terms:" + std::string(word);
  return std::any_of(weak_.begin(), weak_.end(), [&](const WeakRule& r) { return r.target == target && weakHolds(r, raw); });
}

bool QueryRules::keepToken(std::string_view token, std::optional<std::string_view> raw) const {
  std::string t = jsLower(token);
  if (noFuzzy_.count(t)) return true;
  for (const std::string& w : noFuzzy_)
    if (u16Length(w) >= 2 && t.rfind(w, 0) == 0) return true;
  if (!raw) return false;
  for (const auto& p : noFuzzyPhrases_)
    if (t.rfind(p.last, 0) == 0 && holds(p.re, *raw)) return true;
  return false;
}

Exclusion QueryRules::zeroFor(std::string_view raw, std::string_view screenKey) const {
  Exclusion out;
  for (const ZeroRule& r : zero_) {
    if (!holdsGroups(r.when, raw) || anyHolds(r.none, raw)) continue;
    out.drugs.insert(r.drugs.begin(), r.drugs.end());
    for (const ZeroLine& l : r.lines)
      if (!l.screen || *l.screen == screenKey) out.lines.push_back(l.contains);
  }
  return out;
}

std::optional<HeroLine> QueryRules::raiseFor(std::string_view raw, std::string_view screenKey) const {
  for (const RaiseRule& r : raise_)
    if (r.screen == screenKey && holdsGroups(r.when, raw) && !anyHolds(r.none, raw)) return HeroLine{r.field, r.contains};
  return std::nullopt;
}

}  // namespace tivra
