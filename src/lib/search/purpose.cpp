// Purpose choice of two-purpose drugs.
#include "lib/search/purpose.h"

#include <rapidjson/document.h>

#include "lib/data/json.h"

namespace tivra {
namespace {
// Turns the purpose file's JSON into drugs with compiled words, then tests a query against them.
// readPurposes builds the list, pickPurpose searches it, and purposeRaise looks for the chosen
// purpose's text in a card. A pick points at Purpose entries inside the list, so the list must
// outlive it and stay unchanged. Words whose rule comes out blank are dropped while compiling.
WordList compileWords(const std::vector<std::string>& list) {
  WordList out;
  for (auto& w : list) {
    Word r = ruleWord(w);
    if (!r.rw.blank()) out.push_back(std::move(r));
  }
  return out;
}
}  // namespace

std::vector<PurposeDrug> readPurposes(const std::optional<std::string>& text) {
  std::vector<PurposeDrug> out;
  if (!text) return out;
  rapidjson::Document doc;
  if (!json::parse(*text, doc) || !doc.IsObject()) return out;
  const rapidjson::Value* drugs = json::get(doc, "drugs");
  if (!drugs || !drugs->IsArray()) return out;
  for (auto& d : drugs->GetArray()) {
    if (!d.IsObject()) continue;
    PurposeDrug pd{json::str(d, "drug").value_or(""), compileWords(json::strList(d, "names")), {}};
    if (const auto* ps = json::get(d, "purposes"); ps && ps->IsArray())
      for (auto& p : ps->GetArray()) {
        if (!p.IsObject()) continue;
        auto screen = json::text(p, "screen");
        // A purpose without a screen is left out, which can take a drug below the two purposes
        // needed to offer choices.
        if (!screen) continue;
        pd.purposes.push_back(
            {json::str(p, "key").value_or(""), compileWords(json::strList(p, "words")), *screen, json::text(p, "contains")});
      }
    out.push_back(std::move(pd));
  }
  return out;
}

std::optional<PurposePick> pickPurpose(std::string_view raw, const std::vector<PurposeDrug>& file, const QueryRules& rules) {
  if (file.empty() || ruleText(raw).empty()) return std::nullopt;
  for (const PurposeDrug& d : file) {
    if (!rules.anyHolds(d.names, raw)) continue;
    for (const Purpose& p : d.purposes)
      if (rules.anyHolds(p.words, raw)) return PurposePick{d.drug, &p, {}};
    // A named drug with no purpose word typed and fewer than two purposes does not end the search;
    // later drugs are still tried.
    if (d.purposes.size() >= 2) {
      PurposePick pick{d.drug, nullptr, {}};
      for (const Purpose& p : d.purposes) pick.choices.push_back(&p);
      return pick;
    }
  }
  return std::nullopt;
}

std::optional<HeroLine> purposeRaise(const Card& card, const Purpose& purpose) {
  // Applies only to the card that the purpose's screen names, as "card:" and its id. The first
  // field with a line holding the text wins, and the text itself is returned, not the line.
  if (!purpose.contains || purpose.screen != "card:" + card.id) return std::nullopt;
  for (auto [field, lines] : {std::pair<const char*, const Texts*>{"primary", &card.primary},
                              {"alternatives", &card.alternatives},
                              {"pediatric", &card.pediatric}})
    for (const std::string& l : *lines)
      if (l.find(*purpose.contains) != std::string::npos) return HeroLine{field, *purpose.contains};
  return std::nullopt;
}

}  // namespace tivra
