// Entry and product-key builders of the search index, and the corpus name tables.
#include "lib/search/entries.h"

#include <algorithm>

#include "lib/dict/dict.h"
#include "lib/hangul/letters.h"
#include "lib/text/norm.h"
#include "lib/parse/token.h"
#include "lib/pick/forms.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

// Turns cards, sets, drugs, supplies and dictionary entries into index entries, products into
// keys, and both into result rows and posting tables. Names gathers normalised aliases with the
// best field of each; the entry builders run it first and fillCho last, because the consonant
// forms come from the finished aliases. Corpus uses the list size at the time of adding as the
// record's number in the posting lists, so records must not be reordered or removed afterwards.
// Once everything is added, the name tables are finished one by one, each followed by its owners.
struct Names {
  IndexEntry& e;
  // A name that normalises to one already held keeps its place and takes the lower field number:
  // the same text as title (0) and alias (4) stays once, with field 0. aliases and fld are
  // parallel lists and must grow together.
  void add(std::string_view raw, int field) {
    std::string n = norm(raw);
    if (n.empty()) return;
    for (size_t i = 0; i < e.aliases.size(); ++i)
      if (e.aliases[i] == n) {
        e.fld[i] = std::min(e.fld[i], field);
        return;
      }
    e.aliases.push_back(n);
    e.fld.push_back(field);
  }
  // Improves the field of an alias already present; a stem that matches none adds nothing, and an
  // empty stem cannot match because add skips empty names.
  void lower(const std::string& stem, int field) {
    for (size_t i = 0; i < e.aliases.size(); ++i)
      if (e.aliases[i] == stem) e.fld[i] = std::min(e.fld[i], field);
  }
};

bool hasConsonant(std::u16string_view s) {
  for (char16_t c : s)
    if (hangul::isConsonant(c)) return true;
  return false;
}

IndexEntry make(std::string kind, std::string id, std::string title, std::string subtitle = {}) {
  IndexEntry e;
  e.kind = std::move(kind);
  e.id = std::move(id);
  e.title = std::move(title);
  e.subtitle = std::move(subtitle);
  return e;
}

// kind and id are kept as views, so a temporary string must not be passed for them; the callers
// here give literals and record ids.
ProductKey makeKey(std::string key, std::string_view kind, std::string_view id) {
  ProductKey k;
  k.key = std::move(key);
  k.kind = kind;
  k.id = id;
  return k;
}

}  // namespace

bool isLocalRoute(const std::string& r) {
  return r == "국소" || r == "점안" || r == "점이" || r == "비강" || r == "질";
}

void fillCho(IndexEntry& e) {
  for (const std::string& a : e.aliases) {
    std::u16string c = chosung(std::u16string_view(toU16(a)));
    if (!hasConsonant(c)) continue;
    std::string c8 = toU8(c);
    // Different aliases can share one form; keeping it once means addEntry lists the entry once
    // under it.
    if (std::find(e.cho.begin(), e.cho.end(), c8) == e.cho.end()) e.cho.push_back(std::move(c8));
  }
}

namespace {

// Cuts at the first "(" and leaves any space before it in place; text that begins with "(" becomes
// empty.
std::string cutParen(std::string_view s) {
  size_t p = s.find('(');
  return std::string(p == std::string_view::npos ? s : s.substr(0, p));
}

std::string trimEnd(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// A drug name cut before "(" and without a trailing form word of its own, normalised.
std::string ingredientStem(std::string_view name) {
  // A word counts only after a space and is compared byte by byte before normalising: "abc inj"
  // becomes "abc", while "abcinj" stays whole. The loop stops after one removal, so a second
  // trailing word is kept.
  static const char* const tails[] = {"주사", "외용", "비강분무", "점안액", "흡입", "패치", "injection", "inj"};
  std::string s = trimEnd(cutParen(name));
  for (const char* t : tails) {
    std::string suffix = std::string(" ") + t;
    if (s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0) {
      s.resize(s.size() - suffix.size());
      break;
    }
  }
  return norm(s);
}

// Keeps empty pieces, which Names::add later skips, and gives the whole text as one piece when sep
// is absent. sep must not be empty, or the position would never advance.
std::vector<std::string> splitOn(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    size_t p = s.find(sep, from);
    out.emplace_back(s.substr(from, p == std::string_view::npos ? std::string_view::npos : p - from));
    if (p == std::string_view::npos) break;
    from = p + sep.size();
  }
  return out;
}

}  // namespace

std::string withoutFormWord(const std::string& key) {
  static const char* const words[] = {"건조시럽", "현탁액", "시럽", "정", "캡슐", "액", "산", "과립", "주"};
  size_t best = 0;
  for (const char* w : words) {
    std::string_view wv(w);
    // The strict size test keeps a key that is nothing but a form word from becoming empty. The
    // sizes are UTF-8 bytes: a key ending in "건조시럽" loses 12 bytes, not the 6 of "시럽".
    if (wv.size() > best && key.size() > wv.size() && key.compare(key.size() - wv.size(), wv.size(), wv) == 0)
      best = wv.size();
  }
  return key.substr(0, key.size() - best);
}

IndexEntry cardEntry(const Card& c) {
  IndexEntry e = make("card", c.id, c.number + ". " + c.title);
  e.subtitle = c.primary.empty() ? "" : c.primary.front();
  // The entry points at the record itself, so the record must stay where it is for as long as the
  // entry is used.
  e.ref = &c;
  Names n{e};
  n.add(c.title, 0);
  for (auto& a : c.aliases) n.add(a, 4);
  fillCho(e);
  return e;
}

IndexEntry setEntry(const Set& s) {
  IndexEntry e = make("set", s.id, s.name, s.summary);
  e.ref = &s;
  Names n{e};
  n.add(s.name, 0);
  for (auto& a : s.aliases) n.add(a, 4);
  if (s.category) n.add(*s.category, 4);
  fillCho(e);
  return e;
}

IndexEntry drugEntry(const Drug& d) {
  IndexEntry e = make("drug", d.id, d.name_ko);
  e.subtitle = d.name_en + " · " + d.class_.value_or("");
  e.ref = &d;
  e.drug = &d;
  e.local = isLocalRoute(d.route);
  Names n{e};
  n.add(d.name_ko, 2);
  n.add(d.name_en, 3);
  for (auto& a : d.aliases) n.add(a, 4);
  // Has to follow the aliases, since lower only changes names already added. With the name "가나 주사"
  // and an alias "가나", the alias enters with field 4 and its match with the stem brings it to 2.
  n.lower(ingredientStem(d.name_ko), 2);
  n.lower(ingredientStem(d.name_en), 3);
  fillCho(e);
  return e;
}

IndexEntry supplyEntry(const Supply& s) {
  IndexEntry e = make("supply", s.id, s.name);
  e.subtitle = s.group;
  // At most three aliases are shown in the row, while the loop below indexes all of them.
  for (size_t i = 0; i < s.aliases.size() && i < 3; ++i) e.subtitle += " · " + s.aliases[i];
  e.ref = &s;
  Names n{e};
  n.add(s.name, 0);
  // For a name without a parenthesis this is the same text again, which add merges into the first.
  n.add(trimEnd(cutParen(s.name)), 0);
  for (auto& a : s.aliases) n.add(a, 4);
  n.add(s.group, 4);
  fillCho(e);
  return e;
}

IndexEntry dictEntry(const DictEntry& d) {
  DictDisplay disp = dictDisplay(d);
  IndexEntry e = make("dict", std::string(d.id), disp.title, disp.subtitle);
  e.ref = &d;
  Names n{e};
  n.add(d.ko, 2);
  n.add(d.en, 3);
  // Makes each part of a joined name findable alone. Without a separator the single piece equals
  // the full name and is merged.
  for (auto& p : splitOn(d.ko, "·")) n.add(p, 2);
  for (auto& p : splitOn(d.en, "+")) n.add(p, 3);
  fillCho(e);
  return e;
}

namespace {
// Needs the final key, and must run before addProduct, which reads cho and bare.
void fillKey(ProductKey& k) {
  k.cho = chosung(k.key);
  k.bare = withoutFormWord(k.key);
  k.stem = keyStem(k.key);
}
}  // namespace

void drugProductKeys(const Drug& d, int drugIndex, std::vector<ProductKey>& out) {
  for (const Product& p : d.products) {
    if (p.item_seq.empty()) continue;
    ProductKey k = makeKey(norm(cutParen(productDisplayName(p))), "drug", d.id);
    k.ref = &d;
    k.seq = p.item_seq;
    k.display = productDisplayName(p);
    k.sub = d.name_ko;
    k.p = &p;
    k.drugIndex = drugIndex;
    k.sustained = isSustainedRelease(p);
    k.liquid = p.mg_per_ml.has_value();
    k.powder = p.mg_per_g.has_value();
    fillKey(k);
    out.push_back(std::move(k));
  }
}

void dictProductKeys(const DictEntry& e, std::vector<ProductKey>& out) {
  for (const DictProductRow& r : e.products) {
    ProductKey k = makeKey(norm(cutParen(r.display)), "dict", e.id);
    // A display name that starts with "(" is cut to nothing and gets no key.
    if (k.key.empty()) continue;
    k.ref = &e;
    k.seq = r.seq;
    k.display = r.display;
    k.sub = e.ko.empty() ? e.en : e.ko;
    fillKey(k);
    out.push_back(std::move(k));
  }
}

Hit hitOf(const IndexEntry& e, double score) {
  Hit h;
  h.kind = e.kind;
  h.id = e.id;
  h.score = score;
  h.title = e.title;
  h.subtitle = e.subtitle;
  h.ref = e.ref;
  h.local = e.local;
  h.old = e.old;
  return h;
}

Hit hitOf(const ProductKey& k, double score) {
  Hit h;
  h.kind = k.kind;
  h.id = k.id;
  h.score = score;
  h.title = k.display;
  h.subtitle = k.sub;
  h.ref = k.ref;
  h.field = 1;
  // The row's id is the owner's, so products of one drug count as the same target in sameTarget;
  // the code tells them apart.
  h.productSeq = k.seq;
  return h;
}

void Corpus::addEntry(IndexEntry e) {
  // The position the record will have after the push_back below; the move comes last because the
  // aliases and forms are read first.
  uint32_t idx = static_cast<uint32_t>(entries.size());
  for (size_t i = 0; i < e.aliases.size(); ++i)
    nameOwners.add(names.add(e.aliases[i]), std::pair<uint32_t, uint8_t>(idx, static_cast<uint8_t>(e.fld[i])));
  for (auto& c : e.cho) choOwners.add(chos.add(c), idx);
  entries.push_back(std::move(e));
}

void Corpus::addProduct(ProductKey k) {
  uint32_t idx = static_cast<uint32_t>(products.size());
  keyOwners.add(keys.add(k.key), idx);
  // A key without a form word equals its bare form and is already listed in keys, so only
  // shortened keys go into bares.
  if (k.bare != k.key) bareOwners.add(bares.add(k.bare), idx);
  keyChoOwners.add(keyChos.add(k.cho), idx);
  products.push_back(std::move(k));
}

void Corpus::reserve(size_t moreEntries, size_t moreProducts) {
  entries.reserve(entries.size() + moreEntries);
  products.reserve(products.size() + moreProducts);
}

void Corpus::finish() {
  for (size_t part = 0; part < kFinishParts; ++part)
    while (!finishPart(part)) {
    }
}

bool Corpus::finishPart(size_t part) {
  auto table = [](NameTable& t, auto& owners) {
    // False asks the caller to repeat the same part. The owners wait for the last step because
    // they need the table's final name count.
    if (!t.finishStep()) return false;
    owners.finish(t.size());
    return true;
  };
  switch (part) {
    case 0:
      // A list with little spare room keeps it: shrinking copies it, holding both copies at once.
      if (entries.capacity() - entries.size() > entries.size() / 8) entries.shrink_to_fit();
      // With 800 products the list is shrunk only when more than 100 places are spare.
      if (products.capacity() - products.size() > products.size() / 8) products.shrink_to_fit();
      return table(names, nameOwners);
    case 1:
      return table(chos, choOwners);
    case 2:
      return table(keys, keyOwners);
    case 3:
      return table(bares, bareOwners);
    default:
      return table(keyChos, keyChoOwners);
  }
}

}  // namespace tivra
