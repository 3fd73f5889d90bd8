// Safety facts read from the data and drawn into the screens' seams (see safety.h).
#include "app/safety.h"

#include <algorithm>

#include "ui/dur.h"
#include "ui/html.h"

namespace tivra {

// Reads the safety data and turns it into the facts and HTML that the seams hand to the screens.
// The recall, lactation and supply files are parsed at once, while the DUR text waits behind a
// pointer until dur() or the step calls read it. The seams and the panel reach the DUR data
// through dur(), which finishes a pending or half-done read first. installSafety stores the
// address of the facts in its lambdas, so the facts must stay in place as long as the seams are
// used.
const std::set<std::string>& SafetyFacts::pregnancyBanned(const std::vector<Drug>& drugs) const {
  // Computed once and kept, so the drug list of the first call decides the set for later calls.
  if (!pregBanned_) pregBanned_ = pregnancyBannedIds(dur() ? &*dur() : nullptr, drugs);
  return *pregBanned_;
}

bool SafetyFacts::readDur() const {
  if (!durText_) return false;
  while (readDurStep() && durText_) {
  }
  return true;
}

// The first call creates the reader and each call advances it one step. When it reports the end,
// the result moves into dur_ and the waiting pointer is cleared even if take() gave nothing, so a
// malformed file is tried once and dur_ stays empty.
bool SafetyFacts::readDurStep() const {
  if (!durText_) return false;
  if (!durRead_) durRead_ = std::make_unique<DurRead>(*durText_);
  if (durRead_->step()) {
    if (auto file = durRead_->take()) dur_.emplace(std::move(*file));
    durRead_.reset();
    durText_ = nullptr;
  }
  return true;
}

const std::optional<Dur>& SafetyFacts::dur() const {
  readDur();
  return dur_;
}

SafetyFacts readSafetyFacts(const AppData& d) {
  SafetyFacts f;
  if (d.dur) f.durText_ = &*d.dur;
  if (d.recall) f.recall = readRecallFile(*d.recall);
  if (d.lactation) f.lactation = readLactationFile(*d.lactation);
  if (d.kr_supply) f.supply = readKrSupplyFile(*d.kr_supply);
  return f;
}

std::string durPanelOf(const SafetyFacts& f, const std::vector<std::string>& seqs, const Product* shown,
                       const std::vector<std::string>& codes, std::optional<double> ageMonths) {
  if (!f.dur()) return {};
  auto tags = f.dur()->tags(seqs, ageMonths);
  // The no-split tag belongs to one product, not the group: if product A carries it and B is
  // shown, it is dropped here and not added back below.
  tags.erase(std::remove_if(tags.begin(), tags.end(), [](const DurTag& t) { return t.tag == TAG_NO_SPLIT; }), tags.end());
  if (shown)
    for (auto& t : f.dur()->productTags(*shown, ageMonths))
      if (t.tag == TAG_NO_SPLIT) tags.push_back(t);
  return ui::durPanelHtml(tags, f.dur()->pairs(codes), ui::durSource(f.dur()->file().fetched));
}

void installSafety(Seams& s, const SafetyFacts& f) {
  const SafetyFacts* facts = &f;
  s.safety.pregnancy = [facts](const Drug& d) {
    PregFact out;
    // Without the file data stays false, which reads as unknown rather than as untagged.
    if (!facts->dur()) return out;
    // The file covers the drug when it lists the drug's ingredients or tags one of its products.
    out.data = !facts->dur()->codesOf("drug", d.id).empty() ||
               std::any_of(d.products.begin(), d.products.end(), [&](const Product& p) { return facts->dur()->maskOf(p.item_seq) != 0; });
    for (auto& t : facts->dur()->drugTags(d, std::nullopt))
      if (t.tag == TAG_PREG) {
        out.tagged = true;
        out.texts = t.texts;
      }
    return out;
  };
  s.safety.lactation = [facts](const Drug& d) {
    LactFact out;
    if (!facts->lactation) return out;
    // A drug the file does not list is unknown, not "no lactation information in the label".
    auto it = facts->lactation->drugs.find(d.id);
    if (it == facts->lactation->drugs.end()) return out;
    out.data = true;
    out.sentences = it->second.sentences;
    out.level = lactationLevel(out.sentences);
    // Left empty when the entry has no source product, so a filled name means the sentences came
    // from that product's label.
    if (it->second.from) out.fromName = it->second.name;
    return out;
  };
  s.safety.durTags = [facts](const Drug& d, std::optional<double> age) {
    return facts->dur() ? ui::durTagsHtml(facts->dur()->drugTags(d, age)) : std::string();
  };
  s.safety.durPanel = [facts](const Drug& d, const Product* shown, std::optional<double> age) {
    if (!facts->dur()) return std::string();
    std::vector<std::string> seqs;
    for (auto& p : d.products)
      if (!p.item_seq.empty()) seqs.push_back(p.item_seq);
    return durPanelOf(*facts, seqs, shown, facts->dur()->codesOf("drug", d.id), age);
  };
  s.safety.recallBadge = [facts](const Product& p) { return ui::recallBadgeHtml(recallOf(facts->recallFile(), p.item_seq)); };
  s.safety.recallFacts = [facts](const Product& p) { return ui::recallFactHtml(recallOf(facts->recallFile(), p.item_seq)); };
  s.safety.supplyLine = [facts](const Drug& d) {
    if (!facts->supply) return std::string();
    // Name and aliases are joined by spaces into one text, so a supply item can match on either.
    std::string names = d.name_ko;
    for (auto& a : d.aliases) names += " " + a;
    std::string h;
    for (const SupplyItem* it : supplyItemsIn(names, facts->supply->items)) {
      SupplyMark m = supplyMark(*it);
      // Items without a mark kind give no line; if none has one, the result is an empty string.
      if (m.kind.empty()) continue;
      h += "<p class=\"supply-line\"><span class=\"tag t-supply\">" + ui::esc(m.label) + "</span> " + ui::escOpt(it->route) +
           (it->alt ? " · " + ui::esc(*it->alt) : std::string()) + "</p>";
    }
    return h;
  };
}

}  // namespace tivra
