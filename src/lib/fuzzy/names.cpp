// Gathering typo candidates and known words from the records.
#include "lib/fuzzy/names.h"

#include <algorithm>
#include <cstring>

#include "lib/fuzzy/words.h"
#include "lib/text/norm.h"
#include "lib/parse/token.h"

namespace tivra {

// Collects from cards, sets and drugs the names a typo may be corrected to and the words to be
// left as typed. addCard, addSet and addDrug append to a TypoSource, with the words passing
// through Known. typoSource runs them over all records at once, while FuzzyBuild::step feeds its
// index one record per call through the same functions. The index keeps the first of equal names
// and lets earlier entries win ties, so both must keep the same order of candidates.
const char* const HIGH_RISK_FUZZY[10] = {
    "inj_rocuronium", "inj_succinylcholine", "inj_vecuronium",  "inj_insulin_regular", "inj_potassium_chloride",
    "inj_morphine",   "inj_fentanyl",        "inj_pethidine",   "inj_remifentanil",    "inj_hydromorphone"};

namespace {

// Without a parenthesis find gives npos, and substr then returns the whole text.
std::string beforeParen(const std::string& s) { return s.substr(0, s.find('(')); }

class Known {
 public:
  // Only a reference is kept, so the vector must outlive this object.
  explicit Known(std::vector<std::string>& out) : out_(out) {}
  void add(const std::string& text) {
    for (std::string& w : koreanWords(text)) out_.push_back(std::move(w));
  }
  void add(const OptText& text) {
    if (text) add(*text);
  }
  void add(const Texts& texts) {
    for (const std::string& t : texts) add(t);
  }

 private:
  std::vector<std::string>& out_;
};

bool highRisk(const std::string& id) {
  return std::any_of(std::begin(HIGH_RISK_FUZZY), std::end(HIGH_RISK_FUZZY),
                     [&](const char* h) { return id == h; });
}

void addSetTexts(Known& k, const Set& s) {
  k.add(s.name);
  k.add(s.aliases);
  k.add(s.summary);
  k.add(s.category);
  for (const SetItem& i : s.items) k.add(i.label);
  for (const SetFlag& f : s.flags) k.add(f.text);
  k.add(s.notes);
  k.add(s.red_flags);
  k.add(s.followup);
  k.add(s.combo);
  k.add(s.rx_join);
  k.add(s.context);
}

void addDrug(TypoSource& src, Known& k, const Drug& d) {
  // The drug's own names go in before its aliases and products: the index keeps the first of equal
  // texts, so a product named like the drug stays at rank 0.
  src.candidates.push_back({d.name_ko, 0});
  src.candidates.push_back({d.name_en, 0});
  std::vector<std::string> brandStems;
  for (const Product& p : d.products) brandStems.push_back(keyStem(norm(beforeParen(productDisplayName(p)))));
  for (const std::string& a : d.aliases) {
    // The stems are normalised, so the alias must be too before they are compared. An alias that
    // equals one gets rank 1, loses ties to rank 0 names and is passed over by the syllable check.
    bool brand = std::find(brandStems.begin(), brandStems.end(), norm(a)) != brandStems.end();
    src.candidates.push_back({a, brand ? 1 : 0});
  }
  // This holds back only the product display names; the aliases above are added for high-risk
  // drugs as well.
  if (!highRisk(d.id))
    for (const Product& p : d.products) src.candidates.push_back({beforeParen(productDisplayName(p)), 1});
  k.add(d.name_ko);
  k.add(d.class_);
  k.add(d.cautions);
  k.add(d.contraindications);
  for (const Regimen& r : d.regimens) k.add(r.label);
}

void addCard(TypoSource& src, Known& k, const Card& c) {
  src.candidates.push_back({c.title, 0});
  for (const std::string& a : c.aliases) src.candidates.push_back({a, 0});
  k.add(c.title);
  k.add(c.primary);
  k.add(c.why);
  k.add(c.alternatives);
  k.add(c.pediatric);
  k.add(c.cautions);
}

void addSet(TypoSource& src, Known& k, const Set& s) {
  for (const std::string& a : s.aliases) src.candidates.push_back({a, 0});
  // Only the candidate is cut at the parenthesis. addSetTexts takes the full name, so Korean words
  // inside the parentheses still become known words.
  src.candidates.push_back({beforeParen(s.name), 0});
  addSetTexts(k, s);
}

}  // namespace

TypoSource typoSource(const AppData& data, const std::vector<std::string>& termPhrases,
                      const std::vector<std::string>& termTexts) {
  TypoSource src;
  Known k(src.known);
  for (const Card& c : data.cards) addCard(src, k, c);
  for (const Set& s : data.sets) addSet(src, k, s);
  for (const Drug& d : data.drugs) addDrug(src, k, d);
  // The phrases come last, so one that equals a product name already added keeps that entry's rank
  // 1.
  for (const std::string& t : termPhrases) src.candidates.push_back({t, 0});
  k.add(termTexts);
  return src;
}

FuzzyIndex buildFuzzyIndex(const AppData& data, const std::vector<std::string>& termPhrases,
                           const std::vector<std::string>& termTexts) {
  TypoSource src = typoSource(data, termPhrases, termTexts);
  return FuzzyIndex(src.candidates, src.known, noTypoPairs(data));
}

FuzzyBuild::FuzzyBuild(const AppData& data, std::vector<std::string> termPhrases, std::vector<std::string> termTexts)
    : data_(data), phrases_(std::move(termPhrases)), texts_(std::move(termTexts)) {}

// Call it until it answers true, and call take() only then, because the stages up to 4 write
// through index_. Moving on to the next stage uses a call that adds nothing: two cards need three
// calls in stage 1.
bool FuzzyBuild::step() {
  // One record's names and words, in typoSource's order (known words have no order).
  TypoSource src;
  Known k(src.known);
  switch (stage_) {
    case 0:
      // The pairs are parsed and added in a single call, however many there are.
      for (const NoTypoPair& p : noTypoPairs(data_)) index_->addPair(p);
      ++stage_;
      return false;
    case 1:
      if (next_ < data_.cards.size()) {
        addCard(src, k, data_.cards[next_++]);
        break;
      }
      // next_ is shared by the three record stages, so it must return to 0 before the next list is
      // read.
      ++stage_, next_ = 0;
      return false;
    case 2:
      if (next_ < data_.sets.size()) {
        addSet(src, k, data_.sets[next_++]);
        break;
      }
      ++stage_, next_ = 0;
      return false;
    case 3:
      if (next_ < data_.drugs.size()) {
        addDrug(src, k, data_.drugs[next_++]);
        break;
      }
      ++stage_, next_ = 0;
      return false;
    case 4:
      for (const std::string& t : phrases_) src.candidates.push_back({t, 0});
      k.add(texts_);
      // The stage moves on before the break, so this call still adds the terms below and the next
      // one reports the end.
      ++stage_;
      break;
    default:
      return true;
  }
  // Only the stages that filled src get here; src is new in each call, so nothing is added twice.
  for (const std::string& w : src.known) index_->addKnown(w);
  for (const TypoCandidate& c : src.candidates) index_->addCandidate(c);
  return false;
}

}  // namespace tivra
