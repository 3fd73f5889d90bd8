// Reader of the kidney rule file and the index by drug id.
#include "lib/calc/renal_file.h"

#include <algorithm>

#include "lib/data/json.h"
#include "lib/data/records.h"

namespace tivra {
namespace {

using json::Value;

// An rx that is missing or not an object gives nullopt, while an empty object still gives a
// present RenalRx. Code that finds an rx must therefore also test the field it needs, as
// renalRegimenRefs does with regimenRef.
std::optional<RenalRx> readRx(const Value* v) {
  if (!v || !v->IsObject()) return std::nullopt;
  RenalRx rx;
  rx.regimenRef = json::text(*v, "regimen_ref");
  rx.mgPerDose = rangeOf(*v, "mg_per_dose");
  rx.timesPerDay = rangeOf(*v, "times_per_day");
  rx.intervalH = rangeOf(*v, "interval_h");
  rx.firstDose = json::num(*v, "first_dose");
  rx.maxMgPerDose = json::num(*v, "max_mg_per_dose");
  rx.maxMgPerDay = json::num(*v, "max_mg_per_day");
  rx.doseFraction = json::num(*v, "dose_fraction");
  rx.minIntervalH = json::num(*v, "min_interval_h");
  rx.maxDurationDays = json::num(*v, "max_duration_days");
  return rx;
}

// A missing text becomes an empty string, so absent and empty look the same afterwards. Where the
// difference is kept, as for regimen_ref, mapped_from and when, the readers call json::text and
// store an optional.
std::string textOf(const Value& o, const char* k) { return json::str(o, k).value_or(""); }

// Accepts one string or a list of strings; a single string becomes a list of one, so users of
// sources handle one shape.
std::vector<std::string> sourcesOf(const Value& o) {
  auto v = json::get(o, "sources");
  if (v && v->IsString()) return {v->GetString()};
  return json::strList(v);
}

// An absent min or max stays absent instead of turning into 0, which leaves the band open at that
// end. No check is made here that min lies below max or that neighbouring bands meet.
RenalBand readBand(const Value& o) {
  RenalBand b;
  b.min = json::num(o, "min");
  b.max = json::num(o, "max");
  b.maxIncl = json::isTrue(o, "max_incl");
  b.action = textOf(o, "action");
  b.text = textOf(o, "text");
  b.quote = textOf(o, "quote");
  b.sources = sourcesOf(o);
  b.rx = readRx(json::get(o, "rx"));
  b.mappedFrom = json::text(o, "mapped_from");
  b.when = json::text(o, "when");
  return b;
}

std::vector<RenalBand> readBands(const Value* v) { return readList(v, readBand); }

std::optional<RenalDialysis> readDialysis(const Value* v) {
  if (!v || !v->IsObject()) return std::nullopt;
  RenalDialysis d;
  d.action = textOf(*v, "action");
  d.text = textOf(*v, "text");
  d.quote = textOf(*v, "quote");
  d.sources = sourcesOf(*v);
  d.rx = readRx(json::get(*v, "rx"));
  return d;
}

// An object with none of the known keys still gives a condition, one whose fieldCount() is 0. That
// count lets a caller tell it from a condition that was really stated.
std::optional<RenalCondition> readCondition(const Value* v) {
  if (!v || !v->IsObject()) return std::nullopt;
  RenalCondition c;
  c.ageMin = json::num(*v, "age_min");
  c.weightMax = json::num(*v, "weight_max");
  c.scrMin = json::num(*v, "scr_min");
  c.scrGt = json::num(*v, "scr_gt");
  c.scrUmolMin = json::num(*v, "scr_umol_min");
  c.kMin = json::num(*v, "k_min");
  return c;
}

RenalCriterion readCriterion(const Value& o) {
  RenalCriterion c;
  c.ifCond = readCondition(json::get(o, "if"));
  c.orCond = readCondition(json::get(o, "or"));
  // The count and the list are read independently, so anyOfN can be present with an empty anyOf
  // and the other way round. The cast cuts a fraction off: 2.7 becomes 2.
  if (auto any = json::get(o, "any_of"); any && any->IsObject()) {
    if (auto n = json::num(*any, "n")) c.anyOfN = static_cast<int>(*n);
    if (auto of = json::get(*any, "of"); of && of->IsArray())
      for (auto& e : of->GetArray())
        if (auto cond = readCondition(&e)) c.anyOf.push_back(*cond);
  }
  c.action = textOf(o, "action");
  c.text = textOf(o, "text");
  c.quote = textOf(o, "quote");
  c.sources = sourcesOf(o);
  c.rx = readRx(json::get(o, "rx"));
  return c;
}

// The drug id is the one required field because RenalIndex keys entries by it; whatever else is
// missing is left empty or absent and the entry is kept.
std::optional<RenalEntry> readEntry(const Value& o) {
  auto drug = json::text(o, "drug");
  if (!drug) return std::nullopt;
  RenalEntry e;
  e.drug = *drug;
  e.nameKo = textOf(o, "name_ko");
  e.store = textOf(o, "store");
  e.group = textOf(o, "group");
  e.basis = textOf(o, "basis");
  e.note = textOf(o, "note");
  e.bands = readBands(json::get(o, "bands"));
  e.dialysis = readDialysis(json::get(o, "dialysis"));
  // The list stays absent unless the key holds an array, because its presence alone narrows the
  // rule to the named regimens. An empty array is therefore not the same as no key.
  if (auto r = json::get(o, "regimens"); r && r->IsArray()) e.regimens = json::strList(r);
  // The plus sign turns the lambda into a plain function pointer, the same kind of argument as
  // readBand; a lambda with a capture would not compile here.
  e.regimenBands = readList(json::get(o, "regimen_bands"), +[](const Value& g) {
    return RenalRegimenBands{json::strList(g, "regimens"), readBands(json::get(g, "bands")),
                             readDialysis(json::get(g, "dialysis"))};
  });
  // The record is filled by position. Both leading fields are strings, so swapping their order in
  // the header would still compile and exchange pattern and note.
  e.variants = readList(json::get(o, "variants"), +[](const Value& g) {
    return RenalVariant{textOf(g, "products_re"), textOf(g, "note"), readBands(json::get(g, "bands"))};
  });
  e.criteria = readList(json::get(o, "criteria"), readCriterion);
  e.guidelineAlt = readList(json::get(o, "guideline_alt"), +[](const Value& g) {
    return RenalGuidelineAlt{textOf(g, "name"), readBands(json::get(g, "bands"))};
  });
  e.sources = sourcesOf(o);
  if (auto r = json::get(o, "review"); r && r->IsObject()) {
    e.reviewStatus = textOf(*r, "status");
    e.reviewDate = textOf(*r, "date");
  }
  return e;
}

}  // namespace

// The double negation counts presence, not value: an ageMin of 0 still counts as 1, and ageMin
// with weightMax gives 2. A field added to RenalCondition must be added to this sum too.
int RenalCondition::fieldCount() const {
  return !!ageMin + !!weightMax + !!scrMin + !!scrGt + !!scrUmolMin + !!kMin;
}

// An object without entries or badges still gives a file, with empty lists; one unusable item does
// not stop the rest from being read.
std::optional<RenalFile> readRenalFile(std::string_view text) {
  rapidjson::Document doc;
  if (!json::parse(text, doc) || !doc.IsObject()) return std::nullopt;
  RenalFile f;
  if (auto es = json::get(doc, "entries"); es && es->IsArray())
    for (auto& e : es->GetArray())
      if (auto entry = readEntry(e)) f.entries.push_back(std::move(*entry));
  if (auto bs = json::get(doc, "badges"); bs && bs->IsArray())
    for (auto& b : bs->GetArray()) {
      auto drug = json::text(b, "drug");
      if (!drug) continue;
      f.badges.push_back(RenalBadge{*drug, json::num(b, "below"), json::isTrue(b, "dialysis"),
                                    textOf(b, "text"), sourcesOf(b)});
    }
  return f;
}

// The parameter is this constructor's own copy, so its entries can be moved out while its badges
// stay readable below. byDrug_ stores positions in entries_, and emplace keeps the first one: with
// two entries for a drug, get() finds the earlier while all() lists both.
RenalIndex::RenalIndex(RenalFile file) : entries_(std::move(file.entries)) {
  for (size_t i = 0; i < entries_.size(); ++i) byDrug_.emplace(entries_[i].drug, i);
  // Needs byDrug_ filled first, since a badge whose drug has no entry is dropped. Of several
  // badges for one drug the first is kept.
  for (auto& b : file.badges)
    if (byDrug_.count(b.drug)) badges_.emplace(b.drug, b);
}

// The badge is set on a copy, which keeps entries_ free of badges as all() promises. Each
// successful call copies the whole entry, and the caller owns the result.
std::optional<RenalEntry> RenalIndex::get(const std::string& drugId) const {
  auto it = byDrug_.find(drugId);
  if (it == byDrug_.end()) return std::nullopt;
  RenalEntry e = entries_[it->second];
  if (auto b = badges_.find(drugId); b != badges_.end()) e.badge = b->second;
  return e;
}

// Ids come out in order of first appearance, bands first, then variants, then criteria: A, B, A
// gives A, B.
std::vector<std::string> renalRegimenRefs(const RenalEntry& entry) {
  std::vector<std::string> out;
  auto add = [&](const std::optional<RenalRx>& rx) {
    if (rx && rx->regimenRef && std::find(out.begin(), out.end(), *rx->regimenRef) == out.end())
      out.push_back(*rx->regimenRef);
  };
  for (auto& b : entry.bands) add(b.rx);
  for (auto& v : entry.variants)
    for (auto& b : v.bands) add(b.rx);
  for (auto& c : entry.criteria) add(c.rx);
  return out;
}

}  // namespace tivra
