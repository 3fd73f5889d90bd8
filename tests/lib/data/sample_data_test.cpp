// The shipped sample data set loads, and its records refer only to things that exist.
#include <set>

#include <gtest/gtest.h>

#include "../../sample_files.h"
#include "lib/data/appdata.h"
#include "lib/set/setflag.h"

using namespace tivra;

namespace {
// The read is checked with EXPECT, not ASSERT, because ASSERT returns without a value and so
// cannot stand in a function that returns one. A failed read is reported here with its error text,
// and each caller must still do ASSERT_TRUE(d) before it dereferences the pointer.
std::shared_ptr<const AppData> sample() {
  auto r = readAppData(tivra::testing::sampleFiles());
  EXPECT_TRUE(r.ok()) << r.error;
  return r.data;
}
}  // namespace

TEST(SampleData, LoadsWithEveryCoreFormat) {
  auto d = sample();
  ASSERT_TRUE(d);
  EXPECT_GE(d->drugs.size(), 15u);
  EXPECT_GE(d->sets.size(), 3u);
  EXPECT_GE(d->cards.size(), 3u);
  EXPECT_FALSE(d->sources.empty());
  ASSERT_TRUE(d->supplies);
  EXPECT_GE(d->supplies->items.size(), 3u);
}

TEST(SampleData, ReferencesResolve) {
  auto d = sample();
  ASSERT_TRUE(d);
  std::set<std::string> sourceIds, setIds;
  for (auto& s : d->sources) EXPECT_TRUE(sourceIds.insert(s.id).second) << "duplicate source " << s.id;
  for (auto& s : d->sets) setIds.insert(s.id);
  // Looks ids up in sourceIds, so it may only be called once the loop above has filled that set.
  auto cited = [&](const Texts& ids, const std::string& owner) {
    for (auto& id : ids) EXPECT_TRUE(sourceIds.count(id)) << owner << " cites " << id;
  };
  // The pointers lead into d->drugs and hold as long as d does. The map is filled before the sets
  // and cards look drugs up by id.
  std::map<std::string, const Drug*> drugs;
  for (auto& x : d->drugs) {
    EXPECT_TRUE(drugs.emplace(x.id, &x).second) << "duplicate drug " << x.id;
    cited(x.sources, x.id);
    // Both sets start empty for each drug: a code repeated within one drug fails, while one shared
    // by two drugs passes.
    std::set<std::string> seqs, regimens;
    for (auto& p : x.products) {
      EXPECT_TRUE(seqs.insert(p.item_seq).second) << x.id << " repeats " << p.item_seq;
      EXPECT_NE(approvalYear(p.item_seq), 9999) << p.item_seq;
      EXPECT_EQ(p.item_seq.size(), 9u) << p.item_seq;
    }
    for (auto& g : x.regimens) {
      EXPECT_TRUE(regimens.insert(g.id).second) << x.id << " repeats regimen " << g.id;
      if (g.source) cited({*g.source}, x.id + "/" + g.id);
      if (g.family) {
        bool found = false;
        for (auto& f : x.families) found |= f.id == *g.family;
        EXPECT_TRUE(found) << x.id << "/" << g.id << " names family " << *g.family;
      }
    }
    // Needs the product loop to be over, since seqs must hold all of this drug's codes.
    for (auto& f : x.families)
      for (auto& s : f.item_seqs) EXPECT_TRUE(seqs.count(s)) << x.id << " family " << f.id << " lists " << s;
  }
  for (auto& s : d->sets) {
    cited(s.sources, s.id);
    for (auto& it : s.items) {
      auto found = drugs.find(it.drug);
      // ASSERT ends the test here, because the next lines dereference found, which must not be
      // end().
      ASSERT_NE(found, drugs.end()) << s.id << " names drug " << it.drug;
      bool hasRegimen = false;
      for (auto& g : found->second->regimens) hasRegimen |= g.id == it.regimen;
      EXPECT_TRUE(hasRegimen) << s.id << " names regimen " << it.drug << "/" << it.regimen;
    }
    for (auto& f : s.flags) {
      EXPECT_TRUE(f.when == "always" || parseWhen(f.when)) << s.id << " flag '" << f.when << "'";
      // All set ids were collected beforehand, so a flag may link to a set that comes later in the
      // list.
      if (f.link) EXPECT_TRUE(setIds.count(*f.link)) << s.id << " links " << *f.link;
    }
  }
  std::set<std::string> numbers;
  for (auto& c : d->cards) {
    EXPECT_TRUE(numbers.insert(c.number).second) << "card number " << c.number;
    cited(c.sources, c.id);
    for (auto& w : c.weight_doses) {
      EXPECT_TRUE(w.per_kg.present() || !w.bands.empty()) << c.id << " row " << w.label;
      if (w.drug) EXPECT_TRUE(drugs.count(*w.drug)) << c.id << " row names " << *w.drug;
      if (w.source) cited({*w.source}, c.id);
    }
  }
  cited(d->supplies->sources, "supplies");
}
