// Probe verb "card": a card id, a patient and the query -> the chosen answer: the first drug
// mention, the big-number row, the answer line clipped, the lead, the exclusions and any raised line.
// card {"card": "c_seizure", "patient": {"ageMonths": 48, "weightKg": 16}, "query": "경련 4세"}
#include <stdexcept>

#include "lib/card/card.h"
#include "lib/data/json.h"
#include "probe/data.h"

namespace tivra::probe {
namespace {

std::string cardVerb(Context& ctx, const rapidjson::Value& arg) {
  const AppData& data = probeData(ctx);
  auto id = json::str(json::get(arg, "card"));
  const Card* card = nullptr;
  // The loop runs to the end, so if two cards shared an id the later one would be used. Without an
  // id nothing matches, and the error below names an empty card.
  for (const Card& c : data.cards)
    if (id && c.id == *id) card = &c;
  if (!card) throw std::runtime_error("unknown card: " + id.value_or(""));
  std::string query = json::str(json::get(arg, "query")).value_or("");
  CardPatient patient;
  if (auto p = json::get(arg, "patient"); p && p->IsObject()) {
    patient.ageMonths = json::num(*p, "ageMonths");
    patient.weightKg = json::num(*p, "weightKg");
  }
  QueryRules rules(data.query_rules);
  std::string screen = "card:" + card->id;
  // Worked out before any choice is made, since the top line, the drug mention, the weight row and
  // the raised line all take it. volumeLead and hasChildRow do not, so they describe the card
  // regardless of the query.
  AnswerExclusion ex = cardExclude(*card, data.drugs, query, rules.zeroFor(query, screen));
  std::optional<RaiseTarget> raise;
  if (auto h = rules.raiseFor(query, screen)) raise = RaiseTarget{h->field, h->contains};

  std::string o = "{\"card\":" + json::quote(card->id);
  int top = topLineIdx(*card, ex);
  o += ",\"topLine\":" + std::to_string(top);
  // A drug mention takes precedence over the top line as the answer. The top line is used only
  // when there is no mention and its index is not negative; "topLine" is reported in both cases.
  if (auto m = firstDrugMention(*card, data.drugs, ex)) {
    o += ",\"mention\":{\"line\":" + std::to_string(m->lineIdx) + ",\"name\":" + json::quote(m->name) +
         (m->drugId ? ",\"drug\":" + json::quote(*m->drugId) : std::string()) + "}";
    o += ",\"answer\":" + json::quote(clipClause(m->line, HERO_MAX));
    // The amount is searched in the full line, from the mention's position, so it can be found
    // even where the clipped answer above has cut it off.
    if (auto a = amountInText(m->line, m->pos)) o += ",\"amount\":" + json::quote(a->big + " " + a->unit);
  } else if (top >= 0) {
    o += ",\"answer\":" + json::quote(clipClause(card->primary[top], HERO_MAX));
  }
  if (const WeightDose* row = heroRowOf(*card, data.drugs, patient, ex)) o += ",\"heroRow\":" + json::quote(row->label);
  if (auto lead = volumeLead(*card, data.drugs)) {
    o += ",\"volumeLead\":{\"adult\":" + json::quote(lead->adult.big);
    // The child's volume is optional inside the lead, so "child" is left out rather than written
    // as null.
    if (lead->child) o += ",\"child\":" + json::quote(lead->child->big);
    o += "}";
  }
  if (auto r = raisedLine(*card, raise, ex)) o += ",\"raised\":" + json::quote(r->line);
  // "skipped" appears only when the query excluded some line.
  if (!ex.lines.empty()) {
    o += ",\"skipped\":[";
    for (size_t i = 0; i < ex.lines.size(); ++i) o += (i ? "," : "") + json::quote(ex.lines[i]);
    o += "]";
  }
  o += ",\"hasChildRow\":" + std::string(hasChildRow(*card, data.drugs) ? "true" : "false");
  return o + "}";
}

const Verb kCard("card", cardVerb);

}  // namespace
}  // namespace tivra::probe
