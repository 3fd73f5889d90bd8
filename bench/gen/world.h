// What the generator's files share: the drugs, sets and sources made first, which later files refer to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "jsonw.h"
#include "names.h"
#include "rng.h"

namespace tivra::gen {

struct GenProduct {
  std::string seq, name, display, maker, form;
  bool insured;
};

struct GenDrug {
  std::string id, name_ko, name_en;
  Ingredient ingredient;
  std::vector<std::string> regimens;
  std::vector<GenProduct> products;
};

struct World {
  std::vector<GenDrug> drugs;
  std::vector<std::string> sourceIds;
  std::vector<std::string> setIds;
  uint64_t nextSeq = 0;  // running counter behind the product codes
};

// A new 9-digit product code: approval year, then five digits.
std::string newSeq(Rng& rng, World& w);
// A few source ids of the world.
std::vector<std::string> someSources(Rng& rng, const World& w, int lo, int hi);
// The "review" member: reviewed with the given share, else draft.
void writeReview(Out& o, Rng& rng, double reviewedShare);
// Fisher-Yates shuffle with the generator's own numbers.
template <class T>
void shuffle(Rng& rng, std::vector<T>& v) {
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[rng.next() % i]);
}

// Each writes its file(s) into dir and returns the bytes written.
size_t writeSources(Rng& rng, World& w, const std::string& dir);
size_t writeDrugs(Rng& rng, World& w, const std::string& dir);
size_t writeSets(Rng& rng, World& w, const std::string& dir);
size_t writeCards(Rng& rng, World& w, const std::string& dir);
size_t writeSupplies(Rng& rng, World& w, const std::string& dir);
size_t writeLabels(Rng& rng, const World& w, const std::string& dir);
size_t writeDict(Rng& rng, const World& w, const std::string& dir);  // dict.json and brands_extra.json
// dur.json, recall.json, lactation.json and kr_supply.json
size_t writeSafety(Rng& rng, const World& w, const std::string& dir);
size_t writeV2(Rng& rng, const World& w, const std::string& dir);    // v2.json (sheet rows and products)

}  // namespace tivra::gen
