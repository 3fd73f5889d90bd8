// Entry scoring of one pass: token scores against names and initial-consonant forms, then the
// entry adjustments, age tags and the finishing order.
#include "lib/search/pass.h"

#include <algorithm>

#include "lib/parse/group.h"
#include "lib/search/rank.h"

namespace tivra {
namespace {

// A string shorter than p compares unequal, because substr clamps its length. An empty p matches
// everything.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// The other opening of a word beginning with "저" or "고".
std::string otherPrefix(const std::string& t) {
  // Each swaps only the opening syllable: "저혈압" gives "고혈압" and the reverse. An empty result means
  // the word has neither opening, and the caller then keeps no pair for it.
  static const std::string jeo = "저", go = "고";
  if (startsWith(t, jeo)) return go + t.substr(jeo.size());
  if (startsWith(t, go)) return jeo + t.substr(go.size());
  return {};
}

}  // namespace

SearchIndex::ScoringPass::ScoringPass(const SearchIndex& ix, const Corpus& c, const ParsedQuery& pq, bool oldPass,
                                       std::optional<std::string> group, Scratch& sc)
    : ix(ix), c(c), pq(pq), oldPass(oldPass), toks(classifyTokens(pq.tokens)), group(std::move(group)), sc(sc) {
  // Strength tokens are left out of the count, so a name typed with its strength still counts as a
  // single word.
  size_t plain = 0;
  for (auto& k : toks) plain += !k.strength;
  single = plain == 1;
}

// Drugs are compared by address, so d must point at the same Drug objects that nameDrugs_ holds.
// The token at skip is ignored; a skip beyond the last token ignores none.
bool SearchIndex::ScoringPass::namedSetCardUses(const Drug* d, size_t skip) const {
  for (size_t i = 0; i < toks.size(); ++i) {
    if (i == skip) continue;
    auto it = ix.nameDrugs_.find(toks[i].t);
    if (it == ix.nameDrugs_.end()) continue;
    if (std::find(it->second.begin(), it->second.end(), d) != it->second.end()) return true;
  }
  return false;
}

// The first reason found wins: for a set the age scope comes first, then the patient's sex, then
// pregnancy. Only the drug check also uses the age in months.
std::optional<std::string> SearchIndex::ScoringPass::ageTag(const HitRef& ref) const {
  if (auto d = std::get_if<const Drug*>(&ref)) return ageMismatch(group, **d, pq.ageMonths);
  if (auto cd = std::get_if<const Card*>(&ref)) return ageMismatch(group, ageScope(**cd));
  auto sp = std::get_if<const Set*>(&ref);
  if (!sp) return std::nullopt;
  const Set& s = **sp;
  if (auto tag = ageMismatch(group, ageScope(s))) return tag;
  const std::string& t = s.name;
  // A set name that also mentions "남성" is meant for both sexes and gets no tag.
  if (pq.sex == "M" && !contains(t, "남성") &&
      (contains(t, "여성") || contains(t, "여자") || contains(t, "질염") || contains(t, "월경") || contains(t, "임신")))
    return std::string("여성 대상");
  // The tag is dropped when an item that is not an add-on has "임신" in its label, since the set
  // then has a line for pregnancy after all.
  if (pq.pregnant && contains(t, "비임신")) {
    bool says = false;
    for (const SetItem& it : s.items) says = says || (!it.addon && contains(it.label, "임신"));
    if (!says) return std::string("임신 제외");
  }
  return std::nullopt;
}

std::vector<Hit> SearchIndex::ScoringPass::entryRows() const {
  const size_t E = c.entries.size();
  // The arrays are filled only on first use or when the corpus changes size. Otherwise the
  // previous pass has already put back the entries it touched, which keeps a keystroke's cost off
  // the corpus size.
  if (sc.score.size() != E) {
    sc.score.assign(E, 0);
    sc.tokBest.assign(E, 0);
    sc.field.assign(E, NO_FIELD);
    sc.tokField.assign(E, NO_FIELD);
    sc.matched.assign(E, 0);
    sc.exact.assign(E, 0);
  }
  std::vector<int>& score = sc.score;
  std::vector<uint8_t>& field = sc.field;
  std::vector<uint64_t>& matched = sc.matched;
  std::vector<uint64_t>& exactMask = sc.exact;
  std::vector<int>& tokBest = sc.tokBest;
  std::vector<uint8_t>& tokField = sc.tokField;
  std::vector<uint32_t> touched, tokTouched;
  struct Reset {  // leaves the sums at zero for the next pass, however this one ends
    Scratch& sc;
    std::vector<uint32_t>& touched;
    ~Reset() {
      for (uint32_t e : touched) {
        sc.score[e] = 0;
        sc.field[e] = NO_FIELD;
        sc.matched[e] = 0;
        sc.exact[e] = 0;
      }
    }
  } reset{sc, touched};

  // Within one token an entry keeps its best score, not a sum: reached as a prefix (6) and as a
  // whole name (10), it gets 10. Equal scores keep the lower field. A tokBest of 0 means not yet
  // reached, so s must be positive.
  auto hit = [&](uint32_t e, int s, uint8_t f) {
    if (tokBest[e] == 0) {
      tokTouched.push_back(e);
      tokField[e] = NO_FIELD;
    }
    if (s > tokBest[e]) {
      tokBest[e] = s;
      tokField[e] = f;
    } else if (s == tokBest[e] && f < tokField[e]) {
      tokField[e] = f;
    }
  };
  auto aliasHits = [&](uint32_t nameId, int s) {
    for (auto [e, f] : c.nameOwners[nameId]) hit(e, s, f);
  };

  // A token is one bit in the 64-bit masks, so tokens past the 64th are not scored.
  for (size_t i = 0; i < toks.size() && i < 64; ++i) {
    const TokenInfo& k = toks[i];
    if (k.formOnly || k.strength || k.t.empty()) continue;
    tokTouched.clear();
    // Initial-consonant hits give at most 8, below the 10 that marks an exact match, and carry no
    // field. The token still goes on to the ordinary name lookups below.
    if (k.cho) {
      c.chos.withPrefix(k.t, [&](uint32_t id) {
        int s = c.chos.name(id) == k.t ? 8 : 6;
        for (uint32_t e : c.choOwners[id]) hit(e, s, NO_FIELD);
      });
      if (k.chars >= 3)
        c.chos.containing(k.t, [&](uint32_t id, size_t at) {
          if (at > 0)
            for (uint32_t e : c.choOwners[id]) hit(e, 3, NO_FIELD);
        });
    }
    uint32_t id;
    // A short token counts only as a whole name; as a prefix or a part it would reach too many
    // entries.
    if (k.shortTok) {
      if (c.names.find(k.t, &id)) aliasHits(id, 10);
    } else {
      c.names.withPrefix(k.t, [&](uint32_t nid) { aliasHits(nid, c.names.name(nid) == k.t ? 10 : 6); });
      if (k.chars >= 2)
        c.names.containing(k.t, [&](uint32_t nid, size_t at) {
          if (at > 0) aliasHits(nid, 4);
        });
      // The reverse direction: names inside the token, as "타이레놀" in "타이레놀정". Names without Hangul
      // need four characters, since shorter ones turn up inside unrelated words.
      c.names.within(k.t, 2, [&](uint32_t nid) {
        uint32_t n = c.names.chars(nid);
        if (n >= 4 || hasHangul(c.names.name(nid))) aliasHits(nid, 3);
      });
    }
    for (uint32_t e : tokTouched) {
      // Tested before the sums change, so an entry enters touched once. A whole-name hit on token
      // 0 and a prefix hit on token 1 leave score 16, matched 0b11 and exact 0b01.
      if (score[e] == 0 && matched[e] == 0) touched.push_back(e);
      score[e] += tokBest[e];
      matched[e] |= 1ull << i;
      if (tokField[e] < field[e]) field[e] = tokField[e];
      if (tokBest[e] >= 10) exactMask[e] |= 1ull << i;
      // Back to zero so that the next token starts afresh; Reset does not clear this array.
      tokBest[e] = 0;
    }
  }

  // Counted tokens: neither strength tokens nor form-only; all tokens when none is.
  uint64_t counted = 0, all = 0;
  for (size_t i = 0; i < toks.size() && i < 64; ++i) {
    all |= 1ull << i;
    if (!toks[i].strength && !toks[i].formOnly) counted |= 1ull << i;
  }
  if (!counted) counted = all;
  bool anyInj = false, anyOral = false;
  for (auto& k : toks) {
    anyInj = anyInj || k.inj;
    anyOral = anyOral || k.oral;
  }
  bool ward = contains(pq.raw, "병동") || contains(pq.raw, "입원");
  // Tokens reach entries in no useful order. Sorting restores corpus order, which the stable sort
  // in finish keeps for rows that rank equal.
  std::sort(touched.begin(), touched.end());

  // Looked up once per token, not once per entry and token: the other opening of each token of
  // three or more characters that has one, and the drugs of the set or card each token names.
  std::vector<std::pair<const std::string*, std::string>> opposite;
  for (auto& k : toks)
    if (k.chars >= 3)
      if (std::string other = otherPrefix(k.t); !other.empty()) opposite.emplace_back(&k.t, std::move(other));
  // Kept parallel to toks, with nullptr for a token that names no set or card, because rule 5
  // indexes both by the same i.
  std::vector<const std::vector<const Drug*>*> namedDrugs;
  for (auto& k : toks) {
    auto it = ix.nameDrugs_.find(k.t);
    namedDrugs.push_back(it == ix.nameDrugs_.end() ? nullptr : &it->second);
  }

  std::vector<Hit> rows;
  for (uint32_t e : touched) {
    const IndexEntry& en = c.entries[e];
    int s = score[e];
    if (s <= 0) continue;
    // For "저혈압", an entry with an alias opening "고혈압" and none containing "저혈압" loses 12. If it
    // was reached only through a shared part (3), it falls below zero and is dropped.
    for (auto& [t, other] : opposite) {  // 1. opposite prefix
      bool begins = false, holds = false;
      for (auto& a : en.aliases) {
        begins = begins || startsWith(a, other);
        holds = holds || contains(a, *t);
      }
      if (begins && !holds) s -= 12;
    }
    if (s <= 0) continue;
    bool exact = exactMask[e] != 0;
    bool isDrug = en.kind == "drug";
    if (isDrug) {  // 2.
      bool inj = startsWith(en.id, "inj_");
      if (anyInj && inj) s += 3;
      if (anyOral && !inj) s += 3;
    }
    if (en.kind == "card" && ward && (startsWith(en.id, "inpatient_") || startsWith(en.id, "ward_"))) s += 5;  // 3.
    if (isDrug && exact && (pq.days || pq.refill)) s += 2;  // 4.
    // The 3 points go to a drug matched by its own name: no token names a set or card using it,
    // and no exactly matched token begins one of its product keys. One such token scores 10 + 3 +
    // 5 = 18 with rule 7.
    if (isDrug && exact && !oldPass && en.drug) {
      bool inSetCard = false;  // 5.
      for (size_t i = 0; i < toks.size() && !inSetCard; ++i)
        inSetCard = namedDrugs[i] && std::find(namedDrugs[i]->begin(), namedDrugs[i]->end(), en.drug) != namedDrugs[i]->end();
      bool brandRow = false;
      // The drug's index comes from its address, so en.drug must point into data_.drugs.
      size_t di = static_cast<size_t>(en.drug - ix.data_.drugs.data());
      if (di < ix.drugProducts_.size())
        for (uint32_t p : ix.drugProducts_[di])
          for (size_t i = 0; i < toks.size() && i < 64 && !brandRow; ++i)
            brandRow = (exactMask[e] >> i & 1) && startsWith(ix.main_.products[p].key, toks[i].t);
      if (!inSetCard && !brandRow) s += 3;
      if (pq.intent == "infusion" && en.drug->infusion_default) s += 12;  // 6.
    }
    if ((matched[e] & counted) == counted) s += 5;  // 7.
    if (pq.weightKg || pq.ageMonths) {  // 8.
      if (en.kind == "set") s += 2;
      if (isDrug) s += 1;
    }
    Hit h = hitOf(en, s);
    // An entry reached only through initial consonants keeps the field hitOf gave it.
    if (field[e] < NO_FIELD) h.field = field[e];
    h.exact = exact;
    h.ageNote = ageTag(en.ref);
    rows.push_back(std::move(h));
  }
  return rows;
}

std::vector<Hit> SearchIndex::ScoringPass::finish(std::vector<Hit> rows, size_t limit) const {
  // With no patient group known, a child set is flagged when a set of another scope has the same
  // score. This runs before the cut, so rows that limit later removes still count.
  if (!group) {
    for (Hit& h : rows) {
      auto sp = std::get_if<const Set*>(&h.ref);
      if (h.kind != "set" || !sp || ageScope(**sp) != "child") continue;
      for (const Hit& o : rows) {
        auto op = std::get_if<const Set*>(&o.ref);
        if (o.kind == "set" && op && ageScope(**op) != "child" && o.score == h.score) h.pop = true;
      }
    }
  }
  // The cut comes last so that ageOrder works on every row, not just the first limit of them.
  std::stable_sort(rows.begin(), rows.end(), [](const Hit& a, const Hit& b) { return compareRank(a, b) < 0; });
  rows = ageOrder(std::move(rows));
  if (rows.size() > limit) rows.resize(limit);
  return rows;
}

std::vector<Hit> SearchIndex::pass(const Corpus& c, const ParsedQuery& pq, size_t limit, bool oldPass,
                                   const std::optional<std::string>& group) const {
  // The corpus is recognised by address, so each keeps sums of its own size. Passes over the same
  // corpus share them and must not overlap.
  Scratch& sc = scratch_[&c == &main_ ? 0 : &c == &dictC_ ? 1 : 2];
  ScoringPass scorer(*this, c, pq, oldPass, group, sc);
  std::vector<Hit> rows = scorer.entryRows();
  // chooseForSets needs entries and products still apart. Products are appended afterwards, so on
  // equal rank an entry stays ahead of a product.
  if (!c.products.empty()) {
    std::vector<Hit> products = scorer.productRows();
    scorer.chooseForSets(rows, products);
    for (Hit& h : products) rows.push_back(std::move(h));
  }
  return scorer.finish(std::move(rows), limit);
}

}  // namespace tivra
