// Typo correction in the pipeline: the typo index built at first need, the tokens kept from
// correction, and the two corrections (when nothing was found, and the rescue of one word).
#include <algorithm>

#include "lib/fuzzy/words.h"
#include "lib/hangul/keyboard.h"
#include "lib/norm.h"
#include "lib/parse/token.h"
#include "lib/pipeline/pipeline.h"

namespace tivra {
namespace {

std::string cutParen(std::string_view s) {
  size_t p = s.find('(');
  return std::string(p == std::string_view::npos ? s : s.substr(0, p));
}

void addWords(std::vector<std::string>& out, std::string_view text) {
  for (auto& w : koreanWords(text)) out.push_back(std::move(w));
}
void addWords(std::vector<std::string>& out, const Texts& texts) {
  for (auto& t : texts) addWords(out, t);
}

bool isLabToken(const std::string& t) {
  static const char* const labs[] = {"crcl", "ccr", "inr", "bst", "gfr", "egfr", "na", "k",
                                     "cr",   "hr",  "sbp", "dbp", "bp",  "spo2", "mg", "ca"};
  std::string l = jsLower(t);
  return std::any_of(std::begin(labs), std::end(labs), [&](const char* w) { return l == w; });
}

bool allLatin(const std::string& t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

}  // namespace

const FuzzyIndex& SearchPipeline::fuzzy() {
  if (fuzzy_) return *fuzzy_;
  const AppData& d = env_.data;
  std::vector<TypoCandidate> cands;
  std::vector<std::string> known;
  for (const Card& c : d.cards) {
    cands.push_back({c.title, 0});
    for (auto& a : c.aliases) cands.push_back({a, 0});
    addWords(known, c.title);
    addWords(known, c.primary);
    addWords(known, c.why);
    addWords(known, c.alternatives);
    addWords(known, c.pediatric);
    addWords(known, c.cautions);
  }
  for (const Set& s : d.sets) {
    for (auto& a : s.aliases) cands.push_back({a, 0});
    cands.push_back({cutParen(s.name), 0});
    addWords(known, s.name);
    addWords(known, s.aliases);
    addWords(known, s.summary);
    if (s.category) addWords(known, *s.category);
    for (auto& it : s.items) addWords(known, it.label);
    for (auto& f : s.flags) addWords(known, f.text);
    addWords(known, s.notes);
    addWords(known, s.red_flags);
    addWords(known, s.followup);
    addWords(known, s.combo);
    if (s.context) addWords(known, *s.context);
  }
  for (const Drug& g : d.drugs) {
    cands.push_back({g.name_ko, 0});
    cands.push_back({g.name_en, 0});
    std::vector<std::string> stems;
    for (auto& p : g.products) stems.push_back(keyStem(norm(cutParen(productDisplayName(p)))));
    for (auto& a : g.aliases)
      cands.push_back({a, std::find(stems.begin(), stems.end(), norm(a)) != stems.end() ? 1 : 0});
    bool highRisk = std::any_of(std::begin(HIGH_RISK_FUZZY), std::end(HIGH_RISK_FUZZY), [&](const char* id) { return g.id == id; });
    if (!highRisk)
      for (auto& p : g.products) cands.push_back({cutParen(productDisplayName(p)), 1});
    addWords(known, g.name_ko);
    if (g.class_) addWords(known, *g.class_);
    addWords(known, g.cautions);
    addWords(known, g.contraindications);
    for (auto& r : g.regimens) addWords(known, r.label);
  }
  std::vector<Term> terms = readTerms(d.terms);
  for (const Term& t : terms) {
    for (auto& w : t.words) {
      cands.push_back({w, 0});
      addWords(known, w);
    }
    addWords(known, t.gloss);
  }
  fuzzy_ = std::make_unique<FuzzyIndex>(cands, known, pairs_);
  return *fuzzy_;
}

bool SearchPipeline::keptFromCorrection(const std::string& token, std::string_view raw) {
  if (env_.rules.keepToken(token, raw)) return true;
  if (std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  return fuzzy().isNoTypo(token);
}

std::optional<SearchPipeline::Fix> SearchPipeline::correct(const ParsedQuery& pq, bool rescue) {
  std::vector<std::string> tokens = stripModifiers(pq.tokens), out;
  std::vector<std::pair<std::string, std::string>> pairs;
  auto findsAlone = [&](const std::string& t) { return !search(parseQuery(t)).empty(); };
  for (const std::string& t : tokens) {
    if (keptFromCorrection(t, pq.raw) || (rescue && (charCount(t) < 3 || isLabToken(t)))) {
      out.push_back(t);
      continue;
    }
    if (findsAlone(t)) {
      out.push_back(t);
      continue;
    }
    if (rescue && allLatin(t)) {
      auto conv = convertQwertyQuery(t);
      if (conv && *conv != t && findsAlone(*conv)) {
        std::string n = norm(*conv);
        pairs.emplace_back(t, n);
        out.push_back(n);
        continue;
      }
    }
    if (auto c = fuzzy().correct(t)) {
      pairs.emplace_back(t, *c);
      out.push_back(*c);
    } else {
      out.push_back(t);
    }
  }
  if (pairs.empty()) return std::nullopt;
  ParsedQuery fixed = pq;
  fixed.tokens = out;
  std::vector<Hit> rows = search(fixed);
  if (rows.empty()) return std::nullopt;
  return Fix{fixed, std::move(rows), lastTerms_, std::move(pairs)};
}

std::optional<SearchPipeline::Fix> SearchPipeline::fuzzyFix(const ParsedQuery& pq) { return correct(pq, false); }
std::optional<SearchPipeline::Fix> SearchPipeline::rescueFix(const ParsedQuery& pq) { return correct(pq, true); }

}  // namespace tivra
