// QueryRules construction: the rule file's rows compiled once into word matchers and patterns.
#include <algorithm>
#include <unordered_map>

#include <rapidjson/document.h>

#include "lib/data/json.h"
#include "lib/text/norm.h"
#include "lib/rules/rules.h"

namespace tivra {
namespace {

using json::Value;

// An empty string counts as blank too.
bool blankText(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Lives only while the constructor runs. It writes straight into the owner's error list, and its
// word cache is shared by all the tables.
struct Reader {
  std::vector<std::string>& errors;
  std::unordered_map<std::string, Word> seen;  // each distinct word is compiled once

  WordList words(const Value* v) {
    WordList out;
    for (const std::string& w : json::strList(v)) {
      if (blankText(w)) continue;
      auto it = seen.find(w);
      if (it == seen.end()) {
        // A word that fails to compile is cached as well, so its error is reported once however
        // many rows use it. It is left out of each list.
        it = seen.emplace(w, ruleWord(w)).first;
        if (it->second.rw.blank()) errors.push_back("rule word does not compile: " + w);
      }
      if (!it->second.rw.blank()) out.push_back(it->second);
    }
    return out;
  }
  WordGroups groups(const Value* v) {
    WordGroups out;
    if (!v || !v->IsArray()) return out;
    for (auto& g : v->GetArray()) {
      WordList list = words(&g);
      // An empty group is left out because testAny is false for it, and one such group would keep
      // the whole rule from holding.
      if (!list.empty()) out.push_back(std::move(list));
    }
    return out;
  }
  // A missing key and a pattern that does not compile both give none; only the second adds an
  // error.
  std::optional<JsRegex> pattern(const Value& o, const char* key, const char* flags) {
    auto text = json::text(o, key);
    if (!text) return std::nullopt;
    std::string err;
    auto re = JsRegex::compile(*text, flags, &err);
    if (!re) errors.push_back(std::string(key) + " does not compile: " + *text + " (" + err + ")");
    return re;
  }
};

// The pointers lead into doc, which must outlive them. A missing table gives no rows, so each
// table is optional, and entries that are not objects are skipped.
std::vector<const Value*> rows(const Value& doc, const char* key) {
  std::vector<const Value*> out;
  const Value* list = json::get(doc, key);
  if (!list || !list->IsArray()) return out;
  for (auto& r : list->GetArray())
    if (r.IsObject()) out.push_back(&r);
  return out;
}

}  // namespace

// No text leaves the rules empty without an error, while malformed text adds one. The word tables
// are read before lits_ is filled, as it is gathered from their compiled words.
QueryRules::QueryRules(const std::optional<std::string>& text) {
  if (!text) return;
  rapidjson::Document doc;
  if (!json::parse(*text, doc) || !doc.IsObject()) {
    errors_.push_back("rule file is not a JSON object");
    return;
  }
  Reader rd{errors_, {}};
  for (const Value* r : rows(doc, "routes")) {
    RouteRule rule{rd.groups(json::get(*r, "all")), rd.words(json::get(*r, "none")), json::str(*r, "owner").value_or(""),
                   json::text(*r, "after")};
    // testGroups is false for an empty list, so a route without groups could never match, and one
    // without an owner has no screen to put first.
    if (rule.all.empty() || rule.owner.empty()) continue;
    routes_.push_back(std::move(rule));
  }
  for (const Value* r : rows(doc, "weak")) {
    WeakRule rule{json::str(*r, "target").value_or(""), rd.words(json::get(*r, "unless")),
                  rd.words(json::get(*r, "requires")), rd.groups(json::get(*r, "when"))};
    // An empty `when` is allowed here, unlike in the other tables, and means no extra condition.
    if (rule.target.empty()) continue;
    weak_.push_back(std::move(rule));
  }
  for (const Value* r : rows(doc, "zero")) {
    ZeroRule rule{rd.groups(json::get(*r, "when")), rd.words(json::get(*r, "none")), json::strList(*r, "drugs"), {}};
    if (const Value* lines = json::get(*r, "lines"); lines && lines->IsArray())
      for (auto& l : lines->GetArray()) {
        if (!l.IsObject()) continue;
        auto contains = json::text(l, "contains");
        // A line without a text to look for is skipped; one without a screen is kept and applies
        // to every screen.
        if (contains) rule.lines.push_back({json::text(l, "screen"), *contains});
      }
    if (rule.when.empty()) continue;
    zero_.push_back(std::move(rule));
  }
  for (const Value* r : rows(doc, "raise")) {
    RaiseRule rule{json::str(*r, "screen").value_or(""), json::str(*r, "field").value_or(""),
                   json::str(*r, "contains").value_or(""), rd.groups(json::get(*r, "when")), rd.words(json::get(*r, "none"))};
    if (rule.when.empty() || rule.screen.empty()) continue;
    raise_.push_back(std::move(rule));
  }
  for (const std::string& w : json::strList(doc, "no_fuzzy")) {
    std::string lower = jsLower(w);
    std::string joined;
    // Spaces are removed so that a phrase is also kept when typed as one token: "Ab cd" is stored
    // as "abcd", and below also as a phrase whose last word is "cd".
    for (char c : lower)
      if (c != ' ') joined += c;
    if (joined.empty()) continue;
    noFuzzy_.insert(joined);
    std::string trimmed = lower;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    size_t start = trimmed.find_first_not_of(' ');
    trimmed = start == std::string::npos ? "" : trimmed.substr(start);
    // The ends are trimmed by now, so the part after the last space cannot be empty. An empty last
    // word would be a prefix of every token in keepToken.
    size_t space = trimmed.rfind(' ');
    if (space != std::string::npos) noFuzzyPhrases_.push_back({ruleWord(trimmed), trimmed.substr(space + 1)});
  }
  // Registering the required texts lets holdsLit answer for them all from one pass; one not
  // registered is searched for on its own. Phrases are added separately because they were compiled
  // without the Reader's cache.
  for (const auto& [text, w] : rd.seen)
    if (!w.lit.empty()) lits_.add(w.lit);
  for (const Phrase& p : noFuzzyPhrases_)
    if (!p.re.lit.empty()) lits_.add(p.re.lit);
  for (const Value* r : rows(doc, "tox")) {
    ToxAgent a;
    a.key = json::str(*r, "key").value_or("");
    a.words = json::strList(*r, "words");
    a.drugs = json::strList(*r, "drugs");
    // Compiled without flags, so letter case counts here, while dictRe ignores it. A pattern that
    // fails leaves its field empty but does not drop the row.
    a.classRe = rd.pattern(*r, "classRe", "");
    a.dictRe = rd.pattern(*r, "dictRe", "i");
    a.owner = json::str(*r, "owner").value_or("");
    a.after = json::text(*r, "after");
    a.none = json::strList(*r, "none");
    if (const Value* h = json::get(*r, "hero"); h && h->IsObject()) {
      auto f = json::text(*h, "field"), c = json::text(*h, "contains");
      // The hero line is set only when both parts are present; half a pair is ignored.
      if (f && c) a.hero = HeroLine{*f, *c};
    }
    a.skeleton = json::isTrue(*r, "skeleton");
    // Checked last, so a row dropped here may already have added pattern errors.
    if (a.key.empty() || a.owner.empty()) continue;
    tox_.push_back(std::move(a));
  }
}

}  // namespace tivra
