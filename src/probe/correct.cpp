// Probe verb "correct": word -> its typo correction against the loaded data's names, or null.
// The probe's name list: card titles and aliases, set names and aliases, drug names and aliases
// (rank 0), product names (rank 1); known words from the Korean words of those records' texts.
#include <memory>
#include <stdexcept>

#include "lib/fuzzy/index.h"
#include "lib/fuzzy/words.h"
#include "lib/json.h"
#include "probe/data.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {

std::string beforeParen(const std::string& s) { return s.substr(0, s.find('(')); }

void addWords(std::vector<std::string>& known, const std::string& text) {
  for (std::string& w : koreanWords(text)) known.push_back(std::move(w));
}

std::unique_ptr<FuzzyIndex> buildIndex(const AppData& d) {
  std::vector<TypoCandidate> names;
  std::vector<std::string> known;
  for (const Card& c : d.cards) {
    names.push_back({c.title, 0});
    for (const std::string& a : c.aliases) names.push_back({a, 0});
    addWords(known, c.title);
    for (const std::string& t : c.primary) addWords(known, t);
    addWords(known, c.why);
  }
  for (const Set& s : d.sets) {
    for (const std::string& a : s.aliases) names.push_back({a, 0});
    names.push_back({beforeParen(s.name), 0});
    addWords(known, s.name);
    addWords(known, s.summary);
    for (const std::string& t : s.notes) addWords(known, t);
  }
  for (const Drug& g : d.drugs) {
    names.push_back({g.name_ko, 0});
    names.push_back({g.name_en, 0});
    for (const std::string& a : g.aliases) names.push_back({a, 0});
    addWords(known, g.name_ko);
    for (const std::string& t : g.cautions) addWords(known, t);
  }
  for (const Drug& g : d.drugs)
    for (const Product& p : g.products) names.push_back({beforeParen(productDisplayName(p)), 1});
  return std::make_unique<FuzzyIndex>(names, known, noTypoPairs(d));
}

Verb correctVerb("correct", [](Context& ctx, const rapidjson::Value& arg) {
  if (!arg.IsString()) throw std::runtime_error("correct expects a word");
  static std::unique_ptr<FuzzyIndex> index;
  if (!index) index = buildIndex(probeData(ctx));
  auto out = index->correct(std::string(arg.GetString(), arg.GetStringLength()));
  return out ? json::quote(*out) : std::string("null");
});

}  // namespace
}  // namespace tivra::probe
