// SearchIndex: construction, late installs (dictionary, old names) and the search that merges the
// main, old-name and dictionary passes.
#include "lib/search/index.h"

#include <algorithm>

#include "lib/hangul/letters.h"
#include "lib/parse/group.h"
#include "lib/text/kocollate.h"
#include "lib/text/norm.h"
#include "lib/search/rank.h"
#include "lib/text/regex.h"
#include "lib/search/nametable.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

// Builds the search index in small steps and answers searches, word joins and suggestions from it.
// buildStep fills the main corpus, finishes its name tables and then fills the lookup maps, in
// that order; the lookups start with ready(), which runs whatever steps remain. The dictionary and
// old-name corpora are built separately and installed whole. search takes the main rows, merges
// the old names, puts a supply named by the whole query first and then places the dictionary rows
// around the result. Entries point into the data's records, so those lists must stay unchanged
// while the index is in use.
void addDrugs(std::unordered_map<std::string, std::vector<const Drug*>>& map, const std::string& name,
              const std::vector<const Drug*>& drugs) {
  if (name.empty()) return;
  auto& list = map[name];
  for (const Drug* d : drugs)
    if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
}

// The pointer is into data.drugs; an unknown id gives null, and the build stages then leave that
// drug out.
const Drug* findDrug(const AppData& data, const std::string& id) {
  for (const Drug& d : data.drugs)
    if (d.id == id) return &d;
  return nullptr;
}

}  // namespace

// Where a build stands: its stage and the next record of that stage.
struct SearchIndex::Build {
  int stage = 0;
  size_t next = 0;
};

// With deferred set, nothing is built here: the owner calls buildStep until it returns true, or
// the first lookup does the rest.
SearchIndex::SearchIndex(const AppData& data, bool deferred) : data_(data), build_(std::make_unique<Build>()) {
  if (!deferred)
    while (!buildStep()) {
    }
}

SearchIndex::~SearchIndex() = default;

void SearchIndex::ready() const {
  // A lookup on an index still being built finishes it: the index is never itself const (the
  // setup owns it), only the lookups are.
  if (build_)
    while (!const_cast<SearchIndex*>(this)->buildStep()) {
    }
}

// Does one piece of work per call: one record, one piece of a name table, or up to 256 products.
// False means call again, also when a stage has just ended; true comes only once the build state
// is gone, and every later call returns true at once.
bool SearchIndex::buildStep() {
  if (!build_) return true;
  const AppData& d = data_;
  size_t& i = build_->next;
  // stages: room, cards, sets, drugs, supplies, drug products, name tables, drug names, lookups by
  // entry, joined names of products, the drugs of set and card names; then done
  switch (build_->stage) {
    case 0: {
      size_t products = 0;
      // Counts products without a code too, although they get no key, so the reserved room is an
      // upper limit that the first finish part may shrink.
      for (const Drug& g : d.drugs) products += g.products.size();
      main_.reserve(d.cards.size() + d.sets.size() + d.drugs.size() + (d.supplies ? d.supplies->items.size() : 0), products);
      break;
    }
    case 1:
      if (i < d.cards.size()) return main_.addEntry(cardEntry(d.cards[i++])), false;
      break;
    case 2:
      if (i < d.sets.size()) return main_.addEntry(setEntry(d.sets[i++])), false;
      break;
    case 3:
      if (i < d.drugs.size()) return main_.addEntry(drugEntry(d.drugs[i++])), false;
      break;
    case 4:
      if (d.supplies && i < d.supplies->items.size()) return main_.addEntry(supplyEntry(d.supplies->items[i++])), false;
      break;
    case 5:
      // One slot per drug, made before the first is filled, so a drug without coded products still
      // has an empty list at its position.
      if (i == 0) drugProducts_.resize(d.drugs.size());
      if (i < d.drugs.size()) return addDrugProducts(i++), false;
      break;
    case 6:
      if (i < Corpus::kFinishParts) {
        // i moves on only when the part reports that it is done; until then the next step repeats
        // the same part.
        if (main_.finishPart(i)) ++i;
        return false;
      }
      break;
    case 7:
      // Must wait for the drug product stage, which adds the names to this table.
      drugKo_.finish();
      break;
    case 8:
      if (i < main_.entries.size()) return addEntryLookups(static_cast<uint32_t>(i++)), false;
      break;
    case 9:
      if (i < main_.products.size()) {
        // With 600 products the calls take 256, 256 and 88, and a fourth one ends the stage.
        for (size_t end = std::min(i + 256, main_.products.size()); i < end; ++i) joinNames_.insert(main_.products[i].key);
        return false;
      }
      break;
    case 10:
      if (i < d.sets.size()) {
        const Set& s = d.sets[i++];
        std::vector<const Drug*> used;
        for (const SetItem& it : s.items)
          if (const Drug* g = findDrug(d, it.drug)) used.push_back(g);
        // The entry is built again just for its aliases, so the map uses exactly the names that
        // the main corpus holds for the set.
        addNameDrugs(setEntry(s), used);
        return false;
      }
      break;
    case 11:
      if (i < d.cards.size()) {
        const Card& c = d.cards[i++];
        std::vector<const Drug*> used;
        for (const WeightDose& w : c.weight_doses)
          if (w.drug)
            if (const Drug* g = findDrug(d, *w.drug)) used.push_back(g);
        addNameDrugs(cardEntry(c), used);
        return false;
      }
      break;
    default:
      // i refers into the build state, so nothing may touch it after this reset; the return skips
      // the stage change below.
      build_.reset();
      return true;
  }
  ++build_->stage;
  i = 0;
  return false;
}

void SearchIndex::addDrugProducts(size_t drug) {
  std::vector<ProductKey> keys;
  keys.reserve(data_.drugs[drug].products.size());
  drugProductKeys(data_.drugs[drug], static_cast<int>(drug), keys);
  for (ProductKey& k : keys) {
    // Records the position the key is about to take in main_.products, so it has to come before
    // addProduct.
    drugProducts_[drug].push_back(static_cast<uint32_t>(main_.products.size()));
    main_.addProduct(std::move(k));
  }
  uint32_t id = drugKo_.add(norm(data_.drugs[drug].name_ko));
  // The name's id is the position in the owners list, which grows to fit it; each place holds a
  // list, so drugs under one id are all kept.
  if (drugKoOwners_.size() <= id) drugKoOwners_.resize(id + 1);
  drugKoOwners_[id].push_back(static_cast<int>(drug));
}

void SearchIndex::addEntryLookups(uint32_t i) {
  const IndexEntry& e = main_.entries[i];
  mainById_.emplace(e.kind + ":" + e.id, i);
  for (auto& a : e.aliases) joinNames_.insert(a);
  if (e.kind == "supply")
    for (auto& a : e.aliases) supplyAlias_.emplace(a, i);
}

void SearchIndex::addNameDrugs(const IndexEntry& e, const std::vector<const Drug*>& used) {
  for (auto& a : e.aliases) addDrugs(nameDrugs_, a, used);
}

// Gives a pointer into main_.entries, or null when no entry has this kind and id.
const IndexEntry* SearchIndex::entry(const std::string& kind, const std::string& id) const {
  ready();
  auto it = mainById_.find(kind + ":" + id);
  return it == mainById_.end() ? nullptr : &main_.entries[it->second];
}

void SearchIndex::addDictEntry(Corpus& c, const DictEntry& e) {
  c.addEntry(dictEntry(e));
  std::vector<ProductKey> keys;
  dictProductKeys(e, keys);
  for (ProductKey& k : keys) c.addProduct(std::move(k));
}

void SearchIndex::reserveDict(Corpus& c, const Dict& dict) {
  size_t rows = 0;
  for (const DictEntry& e : dict.file().entries) rows += e.products.size();
  c.reserve(dict.file().entries.size(), rows);
}

// A null dictionary installs an empty corpus, which takes the place of the one installed before.
void SearchIndex::setDict(std::shared_ptr<const Dict> dict) {
  Corpus c;
  if (dict) {
    reserveDict(c, *dict);
    for (const DictEntry& e : dict->file().entries) addDictEntry(c, e);
  }
  c.finish();
  setDictCorpus(std::move(dict), std::move(c));
}

// The corpus must be finished and built from this same dictionary: its keys view the dictionary's
// text, and the shared pointer held here keeps that text alive.
void SearchIndex::setDictCorpus(std::shared_ptr<const Dict> dict, Corpus c) {
  // Completes a build still under way, so installing a corpus early gives up the remaining small
  // steps.
  ready();
  dict_holder_ = std::move(dict);
  dict_ = dict_holder_.get();
  dictC_ = std::move(c);
}

std::optional<IndexEntry> SearchIndex::oldNameEntry(const OldName& rec, const OldResolve& resolve) {
  // Without a resolver, or when it finds no target, the old name gets no entry.
  std::optional<OldTarget> t = resolve ? resolve(rec.target) : std::nullopt;
  if (!t) return std::nullopt;
  IndexEntry e;
  // The entry takes the kind and id of its present-day target, which lets search compare it with
  // the target's own rows through sameTarget.
  e.kind = t->kind;
  e.id = t->id;
  e.title = std::string(rec.name);
  e.subtitle = "지금: " + t->title;
  if (!rec.ko.empty() && t->title.find(rec.ko) == std::string::npos) e.subtitle += " (" + std::string(rec.ko) + ")";
  e.subtitle += " · 옛 상품명 · 판매 중단";
  std::string cancelled(rec.cancelled);
  // Needs at least a year and a month: text of the form yyyymmdd is shown as yyyy-mm, and shorter
  // text or text starting with "9999" adds nothing.
  if (u16Length(cancelled) >= 6 && cancelled.rfind("9999", 0) != 0)
    e.subtitle += " (취소 " + u16Slice(cancelled, 0, 4) + "-" + u16Slice(cancelled, 4, 6) + ")";
  e.ref = t->ref;
  e.old = &rec;
  if (auto d = std::get_if<const Drug*>(&t->ref)) {
    e.drug = *d;
    e.local = isLocalRoute((*d)->route);
  }
  e.oldStem = norm(rec.stem);
  // Stem and full name both get field 1; when they normalise to the same text it is stored once.
  for (std::string_view n : {rec.stem, rec.name}) {
    std::string k = norm(n);
    if (k.empty() || std::find(e.aliases.begin(), e.aliases.end(), k) != e.aliases.end()) continue;
    e.aliases.push_back(k);
    e.fld.push_back(1);
  }
  fillCho(e);
  return e;
}

void SearchIndex::setOldNames(const std::vector<OldName>& list, const OldResolve& resolve) {
  Corpus c;
  // Each entry keeps a pointer to its record in list, so the caller's list must stay in place as
  // long as the corpus is used.
  for (const OldName& rec : list)
    if (auto e = oldNameEntry(rec, resolve)) c.addEntry(std::move(*e));
  c.finish();
  setOldCorpus(std::move(c));
}

void SearchIndex::setOldCorpus(Corpus c) {
  ready();
  old_ = std::move(c);
}

std::vector<Hit> SearchIndex::search(const ParsedQuery& pq, size_t limit) const {
  ready();
  if (pq.tokens.empty()) return {};
  const std::optional<std::string> group = patientGroup(pq);
  std::vector<Hit> rows = pass(main_, pq, limit, false, group);

  if (!old_.entries.empty()) {
    std::vector<Hit> olds = pass(old_, pq, OLD_LIMIT, true, group);
    std::vector<Hit> kept;
    for (Hit& o : olds) {
      // A query of one word that equals the old stem adds 7 to the score before the comparison
      // with the present-day rows.
      if (pq.tokens.size() == 1 && o.old && norm(o.old->stem) == pq.tokens[0]) o.score += 7;
      const Hit* last = nullptr;
      for (const Hit& r : rows)
        if (r.sameTarget(o)) last = &r;
      // An old name must beat the target's last row outright. Against a row of 40, an old name at
      // 45 is kept and that row is dropped below, while one at 40 is dropped itself.
      if (!last || o.score > last->score) kept.push_back(o);
    }
    std::vector<Hit> merged;
    for (Hit& r : rows) {
      bool beaten = std::any_of(kept.begin(), kept.end(), [&](const Hit& k) { return k.sameTarget(r) && r.score < k.score; });
      if (!beaten) merged.push_back(std::move(r));
    }
    for (Hit& k : kept) merged.push_back(std::move(k));
    // Stability matters on equal scores: present-day rows were put in first and stay ahead of old
    // names.
    std::stable_sort(merged.begin(), merged.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });
    if (merged.size() > limit) merged.resize(limit);
    rows = std::move(merged);
  }

  // Applies when the whole query, not one of its words, is a supply's name. A row already found
  // moves to the front with its score unchanged; otherwise one is made as an exact title match.
  auto sup = supplyAlias_.find(norm(pq.raw));
  if (sup != supplyAlias_.end()) {
    const IndexEntry& e = main_.entries[sup->second];
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Hit& h) { return h.kind == "supply" && h.id == e.id; });
    if (it != rows.end()) {
      Hit h = *it;
      rows.erase(it);
      rows.insert(rows.begin(), std::move(h));
    } else {
      Hit h = hitOf(e, 9999);
      h.field = 0;
      h.exact = true;
      rows.insert(rows.begin(), std::move(h));
    }
  }

  if (!dict_) return rows;
  std::vector<Hit> dictRows = pass(dictC_, pq, DICT_LIMIT, false, group);
  bool mainFirst = false;
  if (!rows.empty()) {
    const Hit& f = rows.front();
    bool oldStemTyped = f.old && std::find(pq.tokens.begin(), pq.tokens.end(), norm(f.old->stem)) != pq.tokens.end();
    // A first row of one of these sorts is taken as the answer, so no dictionary row may go above
    // it and all lift marks are cleared.
    mainFirst = f.exact || f.pin || f.kind == "supply" || f.kind == "tool" || oldStemTyped;
  }
  std::vector<Hit> out;
  if (mainFirst) {
    out = std::move(rows);
    for (Hit& d : dictRows) {
      d.lift = false;
      out.push_back(std::move(d));
    }
    return out;
  }
  std::vector<std::string> liftedIds;
  std::vector<Hit> rest;
  for (Hit& d : dictRows) {
    // At most three dictionary rows, each with a different id, go above the main rows. Lifted rows
    // with ids A, A, B, C, D put A, B and C on top; the second A and D lose the mark and follow
    // the main rows.
    bool take = d.lift && (std::find(liftedIds.begin(), liftedIds.end(), d.id) == liftedIds.end()) && liftedIds.size() < 3;
    if (take) {
      liftedIds.push_back(d.id);
      out.push_back(std::move(d));
    } else {
      d.lift = false;
      rest.push_back(std::move(d));
    }
  }
  for (Hit& r : rows) out.push_back(std::move(r));
  for (Hit& r : rest) out.push_back(std::move(r));
  return out;
}

std::vector<std::string> SearchIndex::joinSpaced(const std::vector<std::string>& tokens) const {
  ready();
  // Keeps words with a digit, words of one or two Latin letters and words of initial consonants
  // alone from being joined: "mg" is refused, "abc" is not.
  auto joinable = [](const std::string& t) {
    for (char ch : t)
      if (ch >= '0' && ch <= '9') return false;
    size_t n = charCount(t);
    bool latin = n <= 2 && !t.empty();
    for (unsigned char ch : t) latin = latin && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'));
    return !latin && !isChosungOnly(t);
  };
  std::vector<std::string> out;
  for (size_t i = 0; i < tokens.size();) {
    // Pairs are taken from the left and a joined word is not joined again: with "가나" and "나다" both
    // known, "가", "나", "다" becomes "가나", "다".
    if (i + 1 < tokens.size() && joinable(tokens[i]) && joinable(tokens[i + 1]) &&
        joinNames_.count(tokens[i] + tokens[i + 1])) {
      out.push_back(tokens[i] + tokens[i + 1]);
      i += 2;
    } else {
      out.push_back(tokens[i]);
      ++i;
    }
  }
  return out;
}

std::vector<Suggestion> SearchIndex::suggest(const ParsedQuery& pq, size_t n) const {
  ready();
  struct Probe {
    std::string whole, head;
  };
  std::vector<Probe> probes;
  for (const std::string& t : pq.tokens) {
    std::vector<char32_t> cps = codePoints(t);
    if (cps.size() < 2) continue;
    // The cut at six bytes below relies on this test: other characters have other lengths and
    // could be split in the middle.
    bool hangul = std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; });
    if (!hangul) continue;
    probes.push_back({t, t.substr(0, 6)});  // two syllables of three bytes each
  }
  struct Scored {
    const IndexEntry* e;
    int score;
  };
  std::vector<Scored> found;
  for (const IndexEntry& e : main_.entries) {
    int s = 0;
    for (const Probe& p : probes) {
      bool whole = false, head = false;
      for (auto& a : e.aliases) {
        whole = whole || a.find(p.whole) != std::string::npos;
        head = head || a.find(p.head) != std::string::npos;
      }
      // Each word counts once per entry, however many aliases hold it: 2 for the whole word, 1 for
      // just its first two syllables. One word of each sort makes 3.
      s += whole ? 2 : head ? 1 : 0;
    }
    if (s > 0) found.push_back({&e, s});
  }
  // Equal scores go by kind, then by title in Korean order; entries equal in all three keep their
  // index order.
  std::stable_sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    int ka = kindOrder(a.e->kind), kb = kindOrder(b.e->kind);
    if (ka != kb) return ka < kb;
    return koCompare(a.e->title, b.e->title) < 0;
  });
  static const JsRegex number = JsRegex::literal("^\\d+[a-z]?\\.\\s*");
  std::vector<Suggestion> out;
  for (size_t i = 0; i < found.size() && i < n; ++i) {
    const IndexEntry& e = *found[i].e;
    // Takes off the number that cardEntry puts before the title, so "12a. Title" is suggested as
    // "Title". The sort above still compares titles with their numbers.
    std::string title = e.kind == "card" ? number.replace(std::string_view(e.title), std::string_view("")) : e.title;
    out.push_back({e.kind, e.id, title});
  }
  return out;
}

}  // namespace tivra
