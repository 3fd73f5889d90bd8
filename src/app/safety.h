// The safety facts of the loaded data (DUR, recalls, lactation, domestic supply), read once when the
// controller is built, and the safety seams of the drug and set screens drawn from them.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/seams.h"
#include "lib/data/appdata.h"
#include "lib/dur/dur.h"
#include "lib/dur/recall.h"
#include "lib/krsupply/krsupply.h"
#include "lib/lactation/level.h"

namespace tivra {

struct SafetyFacts {
  // The DUR file, read at its first need or as a piece of the work between events (readDur).
  const std::optional<Dur>& dur() const;
  void setDur(Dur dur) { dur_.emplace(std::move(dur)), durText_ = nullptr; }
  // Reads the DUR file when it still waits; answers whether it waited.
  bool readDur() const;
  // Does the next of its two pieces (the parse, the records) when it still waits; answers whether it waited.
  bool readDurStep() const;
  bool durWaiting() const { return durText_ != nullptr; }
  std::optional<RecallFile> recall;
  std::optional<LactationFile> lactation;
  std::optional<KrSupplyFile> supply;
  // The drugs with a product tagged 임부금기, computed on the first pregnant patient.
  const std::set<std::string>& pregnancyBanned(const std::vector<Drug>& drugs) const;
  const RecallFile* recallFile() const { return recall ? &*recall : nullptr; }

 private:
  mutable std::optional<std::set<std::string>> pregBanned_;
  mutable std::optional<Dur> dur_;
  mutable const std::string* durText_ = nullptr;  // the bundle's DUR text, not read yet
  mutable std::unique_ptr<DurRead> durRead_;       // its reading, when begun in pieces
  friend SafetyFacts readSafetyFacts(const AppData& d);
};

// Each file that is absent or malformed leaves its member empty (its feature disappears). The bundle
// must outlive the facts: the DUR file is read from it later.
SafetyFacts readSafetyFacts(const AppData& d);

// The safety seams (pregnancy, lactation, DUR tags and panel, recall badge and facts, supply line).
void installSafety(Seams& seams, const SafetyFacts& facts);

// The DUR panel of a group of products with the pairs of the given codes; the shown product adds its
// own 서방형 분할주의 tag. Empty without a DUR file or with neither tags nor pairs.
std::string durPanelOf(const SafetyFacts& f, const std::vector<std::string>& seqs, const Product* shown,
                       const std::vector<std::string>& codes, std::optional<double> ageMonths);

}  // namespace tivra
