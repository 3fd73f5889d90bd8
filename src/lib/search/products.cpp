// Product-name rows of one pass: brand groups of a drug's products with their form chips, single
// product rows (dictionary products and consonant matches), and the product a set row preselects.
#include <algorithm>
#include <map>
#include <set>

#include "lib/text/kocollate.h"
#include "lib/text/needles.h"
#include "lib/text/norm.h"
#include "lib/parse/group.h"
#include "lib/pick/forms.h"
#include "lib/search/pass.h"

namespace tivra {
namespace {

// Matches query tokens against the corpus's product names and keeps the best base score per
// product and token. A scored product then goes one of two ways: into a group keyed by drug and
// name prefix, or into a light single row. Groups order their members by age fit and form to pick
// a leading product and its chips, and both kinds are merged into one ranked list. chooseForSets
// works on those finished rows afterwards, so it relies on their rank order and on the chips
// already being in place.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

struct Member {
  uint32_t p;
  double score;
};

struct Group {
  int drug;
  std::string prefix;
  double score = -1e300;
  bool exact = false;
  std::vector<Member> members;
};

bool liquidLabel(const std::string& l) {
  if (contains(l, "현탁액") || endsWith(l, "액")) return true;
  // A syrup word counts as liquid unless 건조 stands directly before it, so "건조시럽" alone gives
  // false. The search goes on after a dry one, because a later plain 시럽 still makes the label
  // liquid. The test of at against the length of 건조 keeps the unsigned subtraction from wrapping.
  for (size_t at = l.find("시럽"); at != std::string::npos; at = l.find("시럽", at + 1))
    if (!(at >= std::string("건조").size() && l.compare(at - std::string("건조").size(), std::string("건조").size(), "건조") == 0))
      return true;
  return false;
}
bool dryLabel(const std::string& l) { return contains(l, "건조시럽") || contains(l, "산") || contains(l, "과립"); }

// The shortest beginning of a display name that normalises to the prefix; the prefix when none does.
std::string titleFor(std::string_view display, const std::string& prefix) {
  for (size_t i = 1; i <= display.size(); ++i) {
    // Cuts only between UTF-8 characters: a byte of the form 10xxxxxx continues a character, and a
    // head ending before it would be broken text. The bound comes first because at i == size there
    // is no byte to look at.
    if (i < display.size() && (static_cast<unsigned char>(display[i]) & 0xC0) == 0x80) continue;
    std::string head(display.substr(0, i));
    if (norm(head) == prefix) return head;
  }
  return prefix;
}

}  // namespace

std::vector<Hit> SearchIndex::ScoringPass::productRows() const {
  std::vector<Group> groups;
  // Holds positions in groups rather than pointers, since push_back may move the groups.
  std::map<std::pair<int, std::string>, size_t> groupAt;
  // Single product rows stay a product, a score and a lift until they are among the rows shown:
  // a long line finds thousands of them, of which eight are shown.
  struct Single {
    uint32_t p;
    double score;
    bool lift;
  };
  std::vector<Single> singles;

  for (size_t ti = 0; ti < toks.size(); ++ti) {
    const TokenInfo& k = toks[ti];
    if (k.chars < 2 || k.numeric) continue;
    const std::string& t = k.t;
    std::map<uint32_t, int> base;  // product -> score before the single-word bonus
    // Keeps the highest score per product instead of adding up. A new entry starts at 0, below
    // every score passed in.
    auto put = [&](std::span<const uint32_t> owners, int s) {
      for (uint32_t p : owners) {
        int& b = base[p];
        b = std::max(b, s);
      }
    };
    uint32_t id;
    if (k.cho) {
      // An initial-consonant token scores 13 for a whole name and 6 for the beginning of one.
      c.keyChos.withPrefix(t, [&](uint32_t n) { put(c.keyChoOwners[n], c.keyChos.name(n) == t ? 13 : 6); });
    } else {
      // A whole key or bare name gives 9, a longer key beginning with the token 7, and a key
      // holding it further in 4. A product found in several of these ways keeps the best one.
      if (c.keys.find(t, &id)) put(c.keyOwners[id], 9);
      if (c.bares.find(t, &id)) put(c.bareOwners[id], 9);
      c.keys.withPrefix(t, [&](uint32_t n) {
        if (c.keys.name(n) != t) put(c.keyOwners[n], 7);
      });
      if (k.chars >= 3)
        c.keys.containing(t, [&](uint32_t n, size_t at) {
          // A match at position 0 was already scored as a beginning or a whole key.
          if (at > 0) put(c.keyOwners[n], 4);
        });
    }
    bool tNamesSetCard = ix.nameDrugs_.count(t) > 0;
    std::vector<int> koBegins;
    ix.drugKo_.withPrefix(t, [&](uint32_t n) {
      for (int d : ix.drugKoOwners_[n]) koBegins.push_back(d);
    });
    for (const auto& found : base) {
      const uint32_t p = found.first;
      const int s0 = found.second;
      const ProductKey& pk = c.products[p];
      double s = s0 + (single ? 2 : 0);
      if (pk.kind == "drug" && !k.cho && pk.drugIndex >= 0) {
        size_t at = pk.key.find(t);
        // The prefix runs from the start of the key through the token's end, so a token found
        // further in still groups under everything before it. If the stem is longer and begins
        // with that prefix, the whole stem is taken: for key "abcdtab" and stem "abcd", the token
        // "ab" gives "ab" and then "abcd".
        std::string prefix = pk.key.substr(0, at + t.size());
        if (pk.stem.size() > prefix.size() && startsWith(pk.stem, prefix)) prefix = pk.stem;
        double bonus = 0;
        bool otherDrugName = std::any_of(koBegins.begin(), koBegins.end(), [&](int d) { return d != pk.drugIndex; });
        // The bonus needs a token that begins the key, is not in nameDrugs_ and does not begin
        // another drug's name in drugKo_. A lone token that is the whole key then reaches 9 + 2 +
        // 7 = 18. Among several tokens it must equal the bare name or stem, with no other token
        // naming a set or card that uses the drug, which gives 9 + 4 = 13.
        if (at == 0 && !tNamesSetCard && !otherDrugName) {
          if (single) bonus = 7;
          else if ((pk.bare == t || pk.stem == t) && !namedSetCardUses(&ix.data_.drugs[pk.drugIndex], ti)) bonus = 4;
        }
        auto key = std::make_pair(pk.drugIndex, prefix);
        auto it = groupAt.find(key);
        if (it == groupAt.end()) {
          it = groupAt.emplace(key, groups.size()).first;
          groups.push_back(Group{pk.drugIndex, prefix, -1e300, false, {}});
        }
        Group& g = groups[it->second];
        g.score = std::max(g.score, s + bonus);
        // A half-typed name is not exact: "ab" widened to the stem "abcd" differs from its prefix.
        // One exact token is enough for the group.
        g.exact = g.exact || prefix == t;
        // Two tokens can reach the same group, as "ab" and "abcd" both do for the stem "abcd", so
        // a product is listed once.
        auto m = std::find_if(g.members.begin(), g.members.end(), [&](const Member& x) { return x.p == p; });
        if (m == g.members.end()) g.members.push_back({p, s + bonus});
        continue;
      }
      // Reached by products of other kinds, by drug products matched through consonants and by
      // those without a drug index.
      Single row{p, s, false};
      if (pk.kind == "dict" && !k.cho) {
        // A lone token equal to the stem but not to a whole name is raised: a beginning gets 7 + 2
        // + 2 = 11, level with a whole name's 9 + 2.
        if (single && pk.stem == t && s0 < 9) {
          row.score += 2;
          row.lift = true;
        }
        if (s0 == 9) row.lift = true;
      }
      singles.push_back(row);
    }
  }

  // Whether a product key holds a token of two or more characters that does not end the prefix.
  // A long line has hundreds of tokens and as many groups: its tokens are found in each key by
  // one pass over the key instead of one search per token.
  NeedleSet many;
  // The set is filled only above eight tokens. While it is empty, holdsOtherToken searches token
  // by token.
  if (toks.size() > 8)
    for (auto& k : toks)
      if (k.chars >= 2) many.add(k.t);
  auto holdsOtherToken = [&](const std::string& key, const std::string& prefix) {
    if (many.size() == 0) {
      for (auto& k : toks)
        if (k.chars >= 2 && !endsWith(prefix, k.t) && contains(key, k.t)) return true;
      return false;
    }
    return many.scan(key, [&](uint32_t id, size_t) { return !endsWith(prefix, many.needle(id)); });
  };
  std::vector<Hit> rows;
  bool adultLike = group == "adult" || group == "teen" || (!pq.ageMonths && !pq.weightKg);
  for (Group& g : groups) {
    // Members go in product order first, so the stable sort by rank below leaves equal ranks in
    // corpus order.
    std::sort(g.members.begin(), g.members.end(), [](const Member& a, const Member& b) { return a.p < b.p; });
    // Lower ranks come first. Holding another typed token (-20) outweighs an unfit age (+10) and
    // the form (0 to 3) together. For a child, a plain form with both gets -20 + 10 + 2 = -8 and
    // still precedes a fitting liquid at 0.
    auto rankOf = [&](const Member& m) {
      const ProductKey& pk = c.products[m.p];
      int r = 0;
      if (holdsOtherToken(pk.key, g.prefix)) r -= 20;
      if (pq.ageMonths && pk.p && !formFitsAge(*pk.p, static_cast<double>(*pq.ageMonths))) r += 10;
      if (adultLike) r += pk.sustained ? 1 : pk.liquid ? 3 : pk.powder ? 2 : 0;
      else r += pk.liquid ? 0 : pk.powder ? 1 : pk.sustained ? 3 : 2;
      return r;
    };
    std::vector<std::pair<int, Member>> ranked;
    for (auto& m : g.members) ranked.emplace_back(rankOf(m), m);
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<FormChip> chips;
    for (auto& [r, m] : ranked) {
      const ProductKey& pk = c.products[m.p];
      // The chip shows what the key adds after the prefix, or the display name when it adds
      // nothing. Of products with the same label the first is kept, which is the best ranked.
      std::string label = pk.key.size() > g.prefix.size() ? pk.key.substr(g.prefix.size()) : std::string(pk.display);
      bool seen = false;
      for (auto& ch : chips) seen = seen || ch.label == label;
      if (!seen) chips.push_back({std::string(pk.seq), label});
    }
    // Each group received a member when it was made, so ranked is not empty.
    const ProductKey& first = c.products[ranked.front().second.p];
    Hit h = hitOf(first, g.score);
    h.exact = g.exact;
    if (chips.size() >= 2) {
      h.title = titleFor(first.display, g.prefix);
      h.forms = std::move(chips);
    }
    rows.push_back(std::move(h));
  }

  // The single rows first, then the groups, as they came; ordered by score, then title.
  struct Row {
    double score;
    std::string_view title;
    size_t at;  // a single row below singles.size(), else a group's row
  };
  std::vector<Row> order;
  order.reserve(singles.size() + rows.size());
  for (size_t i = 0; i < singles.size(); ++i) order.push_back({singles[i].score, c.products[singles[i].p].display, i});
  // A group's title is a view into rows, so rows must stay unchanged until the sort is done. Its
  // hits are moved out only after that.
  for (size_t i = 0; i < rows.size(); ++i) order.push_back({rows[i].score, rows[i].title, singles.size() + i});
  std::stable_sort(order.begin(), order.end(), [](const Row& a, const Row& b) {
    if (a.score != b.score) return a.score > b.score;
    return koCompare(a.title, b.title) < 0;
  });
  std::vector<Hit> out;
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  for (const Row& r : order) {
    if (out.size() >= 8) break;
    Hit h;
    if (r.at < singles.size()) {
      const Single& one = singles[r.at];
      h = hitOf(c.products[one.p], one.score);
      h.lift = one.lift;
    } else {
      h = std::move(rows[r.at - singles.size()]);
    }
    // A product reached by two tokens has two single rows. The higher score comes first and is
    // kept, and the dropped one takes none of the eight places.
    if (!seen.insert({h.kind, h.id, h.title}).second) continue;
    if (h.kind == "drug") h.ageNote = ageTag(h.ref);
    out.push_back(std::move(h));
  }
  return out;
}

// Gives each set row without an age note the first product row whose drug is among the set's
// items. Rows without a match keep their choose as it was.
void SearchIndex::ScoringPass::chooseForSets(std::vector<Hit>& entryRows, const std::vector<Hit>& productRows) const {
  for (Hit& h : entryRows) {
    auto sp = std::get_if<const Set*>(&h.ref);
    if (h.kind != "set" || !sp || h.ageNote) continue;
    const Set& s = **sp;
    for (const Hit& p : productRows) {
      if (p.kind != "drug" || !p.productSeq) continue;
      bool item = std::any_of(s.items.begin(), s.items.end(), [&](const SetItem& it) { return it.drug == p.id; });
      if (!item) continue;
      std::string seq = *p.productSeq;
      // For a child's set a liquid chip replaces the row's own product, and a dry one does so only
      // when there is no liquid. Chips "정" and "건조시럽" give the second. Without a fitting chip the
      // row's own product stays.
      if (std::string(setPopulation(s)) == "child") {
        auto liquid = std::find_if(p.forms.begin(), p.forms.end(), [](const FormChip& f) { return liquidLabel(f.label); });
        auto dry = std::find_if(p.forms.begin(), p.forms.end(), [](const FormChip& f) { return dryLabel(f.label); });
        if (liquid != p.forms.end()) seq = liquid->seq;
        else if (dry != p.forms.end()) seq = dry->seq;
      }
      h.choose = SetChoice{p.id, seq};
      break;
    }
  }
}

}  // namespace tivra
