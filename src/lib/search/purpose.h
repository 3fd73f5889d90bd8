// Drugs with two uses: the purpose the query's words choose (its screen and answer line), or the
// choices to offer when no purpose word was typed.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/records.h"
#include "lib/rules/rules.h"

namespace tivra {

struct Purpose {
  std::string key;
  WordList words;
  std::string screen;  // "kind:id"
  std::optional<std::string> contains;
};

struct PurposeDrug {
  std::string drug;
  WordList names;
  std::vector<Purpose> purposes;
};

// The purpose file's drugs; none or malformed text gives none.
std::vector<PurposeDrug> readPurposes(const std::optional<std::string>& json);

struct PurposePick {
  std::string drug;
  const Purpose* chosen = nullptr;
  std::vector<const Purpose*> choices;
};

// Words are tested as the safety table tests them (rule text, word patterns, lab directions).
std::optional<PurposePick> pickPurpose(std::string_view raw, const std::vector<PurposeDrug>& file, const QueryRules& rules);
// The card line the chosen purpose names: {field, contains} or none.
std::optional<HeroLine> purposeRaise(const Card& card, const Purpose& purpose);

}  // namespace tivra
