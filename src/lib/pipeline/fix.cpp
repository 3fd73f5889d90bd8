// Typo correction in the pipeline: the typo index built ahead of need or at first need, the tokens
// kept from correction, and the two corrections (when nothing was found, and the rescue of one word).
#include <algorithm>

#include "lib/fuzzy/distance.h"
#include "lib/fuzzy/names.h"
#include "lib/hangul/keyboard.h"
#include "lib/hangul/letters.h"
#include "lib/text/utf16.h"
#include "lib/text/norm.h"
#include "lib/parse/token.h"
#include "lib/pipeline/pipeline.h"

namespace tivra {
namespace {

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

std::unique_ptr<FuzzyBuild> SearchPipeline::newFuzzyBuild() const {
  std::vector<std::string> phrases, texts;
  for (const Term& t : readTerms(env_.data.terms)) {
    for (auto& w : t.words) {
      phrases.push_back(w);
      texts.push_back(w);
    }
    texts.push_back(t.gloss);
  }
  return std::make_unique<FuzzyBuild>(env_.data, std::move(phrases), std::move(texts));
}

bool SearchPipeline::warmFuzzy() {
  if (fuzzy_) return true;
  if (!fuzzyBuild_) fuzzyBuild_ = newFuzzyBuild();
  if (!fuzzyBuild_->step()) return false;
  fuzzy_ = fuzzyBuild_->take();
  fuzzyBuild_.reset();
  return true;
}

const FuzzyIndex& SearchPipeline::fuzzy() {
  while (!warmFuzzy()) {
  }
  return *fuzzy_;
}

const FuzzyIndex& SearchPipeline::lookAlikes() {
  if (!lookAlikes_) {
    lookAlikes_ = std::make_unique<FuzzyIndex>();
    for (const NoTypoPair& p : noTypoPairs(env_.data)) lookAlikes_->addPair(p);
  }
  return *lookAlikes_;
}

bool SearchPipeline::mayCorrect(const std::string& t) const {
  // FuzzyIndex::correct answers none for a word under the allowance whatever the index holds
  if (allowance(jamo(std::u16string_view(toU16(norm(t)))).size()) == 0) return false;
  return !fuzzy_ || fuzzy_->correctable(t);
}

std::optional<std::string> SearchPipeline::correctWord(const std::string& t) {
  if (!mayCorrect(t)) return std::nullopt;
  return fuzzy().correct(t);
}

bool SearchPipeline::keptFromCorrection(const std::string& token, std::string_view raw) {
  if (env_.rules.keepToken(token, raw)) return true;
  if (std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  return lookAlikes().isNoTypo(token);
}

std::optional<SearchPipeline::Fix> SearchPipeline::correct(const ParsedQuery& pq, bool rescue, std::optional<bool> found) {
  std::vector<std::string> tokens = stripModifiers(pq.tokens), out;
  std::vector<std::pair<std::string, std::string>> pairs;
  // A token that is the whole text parses as pq did: its pass is pq's own.
  auto findsAlone = [&](const std::string& t) {
    if (found && t == pq.raw) return *found;
    return !search(parseQuery(t)).empty();
  };
  for (const std::string& t : tokens) {
    if (keptFromCorrection(t, pq.raw) || (rescue && (charCount(t) < 3 || isLabToken(t)))) {
      out.push_back(t);
      continue;
    }
    // A token that nothing would replace stays whether or not it finds rows alone: its own search
    // is spared (a long line is mostly such tokens, names among them).
    if (!(rescue && allLatin(t)) && !mayCorrect(t)) {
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
    if (auto c = correctWord(t)) {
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
