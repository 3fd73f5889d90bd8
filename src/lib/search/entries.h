// The searchable records of the index: one entry per card, set, drug, supply, dictionary entry or
// old brand name with its normalised names, fields and initial-consonant forms, and one key per
// product name; a corpus holds them with the name tables a keystroke looks them up in.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/data/appdata.h"
#include "lib/search/hit.h"
#include "lib/search/nametable.h"

namespace tivra {

// The five search fields in rank order; 9 is no field.
inline constexpr const char* SEARCH_FIELDS[] = {"title", "product", "ingredient_ko", "ingredient_en", "aliases"};
inline constexpr int NO_FIELD = 9;

struct IndexEntry {
  std::string kind, id, title, subtitle;
  std::vector<std::string> aliases;  // normalised, no repeats, first-seen order
  std::vector<int> fld;              // field of each alias
  std::vector<std::string> cho;      // initial-consonant forms
  HitRef ref;
  const OldName* old = nullptr;
  // Precomputed for the keystroke: the target drug (drug entries and old names of drugs),
  // the normalised old stem, and whether the entry is a local-use drug.
  const Drug* drug = nullptr;
  std::string oldStem;
  bool local = false;
};

// Its kind, id, code, display name and owner's name are views of the bundle's or the dictionary's
// records, which outlive the index; only the derived keys are its own.
struct ProductKey {
  std::string key, cho;
  std::string_view kind, id;
  HitRef ref;
  std::string_view seq, display, sub;
  const Product* p = nullptr;  // drug products only
  // Precomputed: the key without its trailing form word, its brand stem (keyStem), the owning
  // drug's position in the drug list (drug products), and its form class for the chip order.
  std::string bare, stem;
  int drugIndex = -1;
  bool sustained = false, liquid = false, powder = false;
};

// Entries (or products) with their name tables: each table name lists its owners.
struct Corpus {
  std::vector<IndexEntry> entries;
  NameTable names;
  Postings<std::pair<uint32_t, uint8_t>> nameOwners;  // (entry, field)
  NameTable chos;
  Postings<uint32_t> choOwners;

  std::vector<ProductKey> products;
  NameTable keys, bares, keyChos;
  Postings<uint32_t> keyOwners, bareOwners, keyChoOwners;

  void addEntry(IndexEntry e);
  void addProduct(ProductKey k);
  // Room for this many more entries and products, so that the lists are never reallocated while
  // they grow (a reallocation holds the old and the new list at once) nor left with spare room.
  void reserve(size_t moreEntries, size_t moreProducts);
  void finish();
  // finish() in kFinishParts parts (one name table each), called in order, each a piece at a
  // time: true once the part is done.
  static constexpr size_t kFinishParts = 5;
  bool finishPart(size_t part);
};

// Entry builders, one per kind.
IndexEntry cardEntry(const Card& c);
IndexEntry setEntry(const Set& s);
IndexEntry drugEntry(const Drug& d);
IndexEntry supplyEntry(const Supply& s);
IndexEntry dictEntry(const DictEntry& e);

// A row for an entry (kind, id, score, row texts, target, local use, old name) or for a product
// name (kind, id, target, product, field 1, display name over the drug's name).
Hit hitOf(const IndexEntry& e, double score = 0);
Hit hitOf(const ProductKey& k, double score = 0);

// A route of local use: exactly "국소", "점안", "점이", "비강" or "질".
bool isLocalRoute(const std::string& route);

// The initial-consonant forms of the entry's names that hold a consonant letter.
void fillCho(IndexEntry& e);

// Product keys: a drug's products with a code; a dictionary entry's rows with a non-empty key.
void drugProductKeys(const Drug& d, int drugIndex, std::vector<ProductKey>& out);
void dictProductKeys(const DictEntry& e, std::vector<ProductKey>& out);

// A product key without one trailing form word (the longest of "건조시럽", "현탁액", "시럽", "정",
// "캡슐", "액", "산", "과립", "주" that ends it); the key itself when none does.
std::string withoutFormWord(const std::string& key);

}  // namespace tivra
