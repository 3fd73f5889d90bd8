// Rule words against a query (the parse of the last text cached), and the table look-ups that
// answer with a yes or a list: routes, weak terms, kept tokens, zero and raise rules.
#include <algorithm>

#include "lib/text/norm.h"
#include "lib/parse/labs.h"
#include "lib/rules/rules.h"
#include "lib/text/find.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {

// The second range holds the stand-alone compatibility letters. Combining letters from U+1100 fall
// in neither range, so decomposed Hangul does not count as plain.
bool isHangulUnit(char16_t c) { return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3131 && c <= 0x318E); }

// ASCII, Hangul syllables and letters, and spaces only: no character that folds to another case.
bool plainText(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80 || isHangulUnit(c); });
}

}  // namespace

// The required text is a shortcut for test(), so it stays empty when there is no pattern or the
// word has other characters. An empty one only costs a pattern run, while a wrong one would lose
// matches.
Word ruleWord(std::string_view text) {
  Word w{wordRe(text), {}};
  if (!w.rw.re) return w;
  // The longest piece of the word between spaces and number places, lower-cased.
  std::u16string u = toU16(ruleText(text));
  if (!plainText(u)) return w;
  auto latin = [](char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::u16string best, cur;
  for (size_t i = 0; i <= u.size(); ++i) {
    // A lone n with no Latin letter beside it ends a piece, but the n of "na" does not. From "na <
    // n" come "na" and "<", and "na" is kept. The extra step at u.size() closes the last piece.
    bool cut = i == u.size() || u[i] == u' ' ||
               (u[i] == u'n' && !(i > 0 && latin(u[i - 1])) && !(i + 1 < u.size() && latin(u[i + 1])));
    if (!cut) {
      cur += u[i];
      continue;
    }
    if (cur.size() > best.size()) best = cur;
    cur.clear();
  }
  w.lit = toU8(best);
  return w;
}

// The cache has one slot: the reference is good until a call with a different raw replaces it,
// which also drops the parse, routes and required-text flags stored with it.
const QueryRules::Text& QueryRules::text(std::string_view raw) const {
  if (!last_ || last_->raw != raw) {
    Text t;
    t.raw = std::string(raw);
    t.rule8 = ruleText(raw);
    t.rule = toU16(t.rule8);
    t.plain = plainText(t.rule);
    last_ = std::move(t);
  }
  return *last_;
}

bool QueryRules::holdsLit(const Text& t, const std::string& lit) const {
  std::optional<uint32_t> id = lits_.id(lit);
  if (!id) return findText(t.rule8, lit) != std::string::npos;  // a word from elsewhere
  // The result is written through last_ but read through t, so t must be the cached text itself,
  // not a copy.
  if (!t.lits) last_->lits = lits_.present(t.rule8);
  return (*t.lits)[*id] != 0;
}

bool QueryRules::holds(const Word& w, std::string_view raw) const { return test(text(raw), w); }

bool QueryRules::test(const Text& t, const Word& w) const {
  // A direction word looks only at the parsed lab values: one value of the same lab, on the wanted
  // side, is enough. The pattern below is not tried for it.
  if (w.rw.dirLabel) {
    if (!t.pq) last_->pq = parseQuery(t.raw);
    std::string key = labKey(*w.rw.dirLabel);
    const char* want = w.rw.dirHigh ? "high" : "low";
    for (const LabValue& l : t.pq->labs)
      if (labKey(l.name) == key && labDir(l.name, l.value, l.mmol) == want) return true;
    return false;
  }
  if (!w.rw.re) return false;
  // Skipped for text that is not plain, where a character that folds to another case could satisfy
  // the pattern without the literal being there.
  if (t.plain && !w.lit.empty() && !holdsLit(t, w.lit)) return false;
  return w.rw.re->test(std::u16string_view(t.rule));
}

bool QueryRules::anyHolds(const WordList& words, std::string_view raw) const { return testAny(text(raw), words); }

bool QueryRules::holdsGroups(const WordGroups& groups, std::string_view raw) const { return testGroups(text(raw), groups); }

bool QueryRules::testAny(const Text& t, const WordList& words) const {
  return std::any_of(words.begin(), words.end(), [&](const Word& w) { return test(t, w); });
}

bool QueryRules::testGroups(const Text& t, const WordGroups& groups) const {
  // all_of is true for an empty list, so without this check a rule with no condition would hold
  // for every query. With groups {a, b} and {c}, the text needs c and either a or b.
  if (groups.empty()) return false;
  return std::all_of(groups.begin(), groups.end(), [&](const WordList& g) { return testAny(t, g); });
}

std::vector<const RouteRule*> QueryRules::matchRoutes(std::string_view raw) const {
  const Text& t = text(raw);
  if (t.routes) return *t.routes;
  std::vector<const RouteRule*> out;
  for (const RouteRule& r : routes_)
    if (testGroups(t, r.all) && !testAny(t, r.none)) out.push_back(&r);
  // Most groups first, then later rows first.
  std::reverse(out.begin(), out.end());
  // The sort must be stable to keep the reversed order among equals. Rows A (1 group), B (2) and C
  // (1) reverse to C, B, A and end as B, C, A.
  std::stable_sort(out.begin(), out.end(), [](const RouteRule* a, const RouteRule* b) { return a->all.size() > b->all.size(); });
  last_->routes = out;
  return out;
}

// Holds when the `when` groups match (or none are given), at least one `unless` word is present
// (if listed), and no `requires` word is present. A rule with neither word list never holds,
// whatever its `when` says.
bool QueryRules::weakHolds(const WeakRule& r, std::string_view raw) const {
  if (r.unless.empty() && r.requires_.empty()) return false;
  const Text& t = text(raw);
  if (!r.when.empty() && !testGroups(t, r.when)) return false;
  if (!r.unless.empty() && !testAny(t, r.unless)) return false;
  return !testAny(t, r.requires_);
}

bool QueryRules::weakTerm(std::string_view word, std::string_view raw) const {
  std::string target = "terms:" + std::string(word);
  return std::any_of(weak_.begin(), weak_.end(), [&](const WeakRule& r) { return r.target == target && weakHolds(r, raw); });
}

bool QueryRules::keepToken(std::string_view token, std::optional<std::string_view> raw) const {
  std::string t = jsLower(token);
  if (noFuzzy_.count(t)) return true;
  // A word of one UTF-16 unit, such as a single Hangul syllable, protects only the identical
  // token. As a prefix it would keep far too many.
  for (const std::string& w : noFuzzy_)
    if (u16Length(w) >= 2 && t.rfind(w, 0) == 0) return true;
  if (!raw) return false;
  // For the phrase "ab cd", the token "cde" is kept only if the whole phrase holds for the query.
  // Without raw this cannot be tested.
  for (const auto& p : noFuzzyPhrases_)
    if (t.rfind(p.last, 0) == 0 && holds(p.re, *raw)) return true;
  return false;
}

Exclusion QueryRules::zeroFor(std::string_view raw, std::string_view screenKey) const {
  Exclusion out;
  const Text& t = text(raw);
  for (const ZeroRule& r : zero_) {
    if (!testGroups(t, r.when) || testAny(t, r.none)) continue;
    // The drugs of a matching rule are excluded whatever the screen; only its lines are filtered
    // by screen, and a line without one applies everywhere. Results of all matching rules add up.
    out.drugs.insert(r.drugs.begin(), r.drugs.end());
    for (const ZeroLine& l : r.lines)
      if (!l.screen || *l.screen == screenKey) out.lines.push_back(l.contains);
  }
  return out;
}

std::optional<HeroLine> QueryRules::raiseFor(std::string_view raw, std::string_view screenKey) const {
  const Text& t = text(raw);
  // The first matching row in file order wins, so the order of rows in the file matters.
  for (const RaiseRule& r : raise_)
    if (r.screen == screenKey && testGroups(t, r.when) && !testAny(t, r.none)) return HeroLine{r.field, r.contains};
  return std::nullopt;
}

}  // namespace tivra
