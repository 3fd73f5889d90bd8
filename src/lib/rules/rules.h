// QueryRules: the search safety table read from the rule file. Routes put a screen (or a judgment
// line) first, weak rules demote a top row, zero rules remove answer lines or drugs, raise rules
// choose a card's answer line, and some words are kept from typo correction. Never makes a number.
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "lib/parse/query.h"
#include "lib/text/regex.h"
#include "lib/search/hit.h"
#include "lib/rules/wordre.h"
#include "lib/text/needles.h"

namespace tivra {

// One rule word: its matcher, and a text the rule text must contain for it to match (empty when no
// such text is known), so that most words are turned down without running the pattern.
struct Word {
  RuleWord rw;
  std::string lit;
};
// The word's matcher and its required text; blank words give a blank matcher.
Word ruleWord(std::string_view text);
using WordList = std::vector<Word>;
using WordGroups = std::vector<WordList>;

struct RouteRule {
  WordGroups all;
  WordList none;
  std::string owner;  // "kind:id" or "NEED:" + name
  std::optional<std::string> after;
};

struct WeakRule {
  std::string target;  // "kind:id" or "terms:" + word
  WordList unless, requires_;
  WordGroups when;
};

struct ZeroLine {
  std::optional<std::string> screen;
  std::string contains;
};

struct ZeroRule {
  WordGroups when;
  WordList none;
  std::vector<std::string> drugs;
  std::vector<ZeroLine> lines;
};

struct RaiseRule {
  std::string screen, field, contains;
  WordGroups when;
  WordList none;
};

struct HeroLine {
  std::string field, contains;
  bool operator==(const HeroLine&) const = default;
};

struct ToxAgent {
  std::string key;
  std::vector<std::string> words;
  std::vector<std::string> drugs;
  std::optional<JsRegex> classRe, dictRe;
  std::string owner;
  std::optional<std::string> after;
  std::vector<std::string> none;
  std::optional<HeroLine> hero;
  bool skeleton = false;
};

struct Exclusion {
  std::set<std::string> drugs;
  std::vector<std::string> lines;
};
inline const Exclusion NO_EXCLUDE{};

// Turns "kind:id" into a row (title and subtitle as the index builds them), or none.
using ResolveFn = std::function<std::optional<Hit>(const std::string& key)>;

class QueryRules {
 public:
  QueryRules() = default;
  // From the rule file's text; none or malformed text gives empty rules. A stored pattern that does
  // not compile is reported in errors() and its rule row dropped.
  explicit QueryRules(const std::optional<std::string>& json);

  std::vector<const RouteRule*> matchRoutes(std::string_view raw) const;
  std::vector<Hit> order(std::string_view raw, std::vector<Hit> hits, const ResolveFn& resolve) const;
  std::vector<Hit> pin(const std::string& owner, const std::optional<std::string>& after, std::vector<Hit> hits,
                       const ResolveFn& resolve, const std::optional<std::string>& withheld = std::nullopt) const;
  bool weakTerm(std::string_view word, std::string_view raw) const;
  bool keepToken(std::string_view token, std::optional<std::string_view> raw = std::nullopt) const;
  Exclusion zeroFor(std::string_view raw, std::string_view screenKey) const;
  std::optional<HeroLine> raiseFor(std::string_view raw, std::string_view screenKey) const;

  // Whether one rule word, or a list of groups, holds for the query.
  bool holds(const Word& w, std::string_view raw) const;
  bool holdsGroups(const WordGroups& groups, std::string_view raw) const;
  bool anyHolds(const WordList& words, std::string_view raw) const;

  const std::vector<RouteRule>& routes() const { return routes_; }
  const std::vector<WeakRule>& weak() const { return weak_; }
  const std::vector<ZeroRule>& zero() const { return zero_; }
  const std::vector<RaiseRule>& raise() const { return raise_; }
  const std::vector<ToxAgent>& tox() const { return tox_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  struct Text {
    std::string raw;
    std::string rule8;     // the rule text
    std::u16string rule;   // the same in UTF-16 for the patterns
    bool plain = true;     // only ASCII, Hangul and spaces: required texts may turn words down
    std::optional<ParsedQuery> pq;  // parsed on first need (direction words)
    std::optional<std::vector<const RouteRule*>> routes;
    std::optional<std::vector<uint8_t>> lits;  // which of lits_ the rule text holds, on first need
  };
  // Whether the rule text holds a word's required text: one pass over the text answers for every
  // required text of the table's words at once.
  bool holdsLit(const Text& t, const std::string& lit) const;
  const Text& text(std::string_view raw) const;
  bool test(const Text& t, const Word& w) const;
  bool testAny(const Text& t, const WordList& words) const;
  bool testGroups(const Text& t, const WordGroups& groups) const;
  bool weakHolds(const WeakRule& r, std::string_view raw) const;
  bool isWeakTarget(const Hit& h, std::string_view raw) const;

  std::vector<RouteRule> routes_;
  std::vector<WeakRule> weak_;
  std::vector<ZeroRule> zero_;
  std::vector<RaiseRule> raise_;
  std::vector<ToxAgent> tox_;
  std::unordered_set<std::string> noFuzzy_;
  struct Phrase {
    Word re;
    std::string last;
  };
  std::vector<Phrase> noFuzzyPhrases_;
  std::vector<std::string> errors_;
  NeedleSet lits_;  // the required texts of the table's words
  mutable std::optional<Text> last_;  // the last query's rule text and parse
};

// ---- Judgment lines and helpers ----

std::string josaEunNeun(std::string_view word);
std::string needLine(std::string_view state, std::string_view withheld);
std::string withheldOf(const std::vector<Hit>& hits);
std::string needId(std::string_view name, const std::optional<std::string>& after);
struct NeedRef {
  std::string name;
  std::optional<std::string> after;
};
std::optional<NeedRef> parseNeedId(std::string_view id);
// The judgment row of a "NEED:" owner.
Hit needRow(const std::string& line, const std::optional<std::string>& after, const std::optional<Hit>& reference,
            double score);
// A copy of the set without the items of those drugs (and without them in `combo`); else the set.
Set withoutDrugs(const Set& s, const std::set<std::string>& drugs);
std::set<std::string> pregnancyNsaidIds(const std::vector<Drug>& drugs);

}  // namespace tivra
