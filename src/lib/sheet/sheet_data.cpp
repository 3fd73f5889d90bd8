// Reads data/v2.json into sheet rows, sheet products and the growth table.
#include "lib/sheet/sheet_data.h"

#include "lib/data/json.h"

namespace tivra {
namespace {

using json::Value;

// A missing text becomes "", which is why readV2 can drop records without an id by testing for
// empty.
std::string textOf(const Value& o, const char* k) { return json::str(o, k).value_or(""); }

// Accepts exactly two numbers; a list of one or three, or one with a non-number, counts as no
// range. The order of the two is not checked.
std::optional<Pair> pairOf(const Value* v) {
  if (!v || !v->IsArray() || v->Size() != 2) return std::nullopt;
  auto a = json::num(&(*v)[0]), b = json::num(&(*v)[1]);
  if (!a || !b) return std::nullopt;
  return Pair{*a, *b};
}

// An object without any of the four keys still gives a Bound, one with no limits, which differs
// from nullopt for a missing object.
std::optional<Bound> boundOf(const Value* v) {
  if (!v || !v->IsObject()) return std::nullopt;
  return Bound{json::num(*v, "ge"), json::num(*v, "gt"), json::num(*v, "le"), json::num(*v, "lt")};
}

// The values are matched to Mix by position, so a field added or moved in the struct must be moved
// here as well.
Mix readMix(const Value& o) {
  return Mix{textOf(o, "id"), textOf(o, "label"), json::num(o, "perKgAmount"), json::num(o, "fixedAmount"),
             textOf(o, "amountUnit"), json::num(o, "totalMl"), textOf(o, "diluent")};
}

// Fills the row leniently first: an absent or mistyped part keeps its default and the row
// survives. The second half goes back to the JSON itself to record impossible amounts in r.faults,
// because the filled row no longer tells a missing value from a defaulted one.
Row readRow(const Value& o) {
  Row r;
  r.id = textOf(o, "id");
  r.situation = textOf(o, "situation");
  r.item = textOf(o, "item");
  if (auto rule = json::get(o, "rule"); rule && rule->IsObject()) {
    r.rule = RowRule{textOf(*rule, "kind"), textOf(*rule, "route"), textOf(*rule, "unit"),
                     json::num(*rule, "perKg"), json::num(*rule, "fixed"), pairOf(json::get(*rule, "range"))};
  }
  r.products = json::strList(o, "products");
  r.population = json::text(o, "population");
  if (auto a = json::get(o, "appliesTo"); a && a->IsObject())
    r.appliesTo = AppliesTo{json::isTrue(*a, "neonate"), json::isTrue(*a, "notNeonate"), boundOf(json::get(*a, "kg")),
                            boundOf(json::get(*a, "months"))};
  r.unknownOnly = json::isTrue(o, "unknownOnly");
  r.adultLead = json::isTrue(o, "adultLead");
  r.hero = json::isTrue(o, "hero");
  r.max = json::num(o, "max");
  // The unary plus turns the lambda into a plain function pointer, the same form in which readMix
  // and readRow are handed to readList.
  r.maxByAge = readList(json::get(o, "maxByAge"), +[](const Value& c) {
    return AgeCap{json::num(c, "belowMonths").value_or(0), json::num(c, "max").value_or(0)};
  });
  // An age cap without belowMonths was read as 0 and would cover no age, so it is removed. The
  // negated comparison also drops a NaN.
  std::erase_if(r.maxByAge, [](const AgeCap& c) { return !(c.belowMonths > 0); });
  r.adultMax = json::num(o, "adultMax");
  r.min = json::num(o, "min");
  r.ageBlock = json::num(o, "ageBlock");
  r.neonateBlock = json::isTrue(o, "neonateBlock");
  r.minAgeMonths = json::num(o, "minAgeMonths");
  if (auto d = json::get(o, "dilution"); d && d->IsObject())
    r.dilution = RowDilution{textOf(*d, "mode"), textOf(*d, "diluent"), json::num(*d, "toConc"),
                             json::num(*d, "portionMl"), json::isTrue(*d, "productIndependent")};
  if (auto i = json::get(o, "infusion"); i && i->IsObject()) {
    // Built by position in the order of RowInfusion; the main mix starts absent and is set on the
    // next step only if it is an object.
    RowInfusion inf{textOf(*i, "unit"), json::num(*i, "start"), pairOf(json::get(*i, "range")), json::num(*i, "max"),
                    std::nullopt, readList(json::get(*i, "altMixes"), readMix)};
    if (auto m = json::get(*i, "mix"); m && m->IsObject()) inf.mix = readMix(*m);
    r.infusion = inf;
  }
  if (auto e = json::get(o, "energy"); e && e->IsObject()) {
    RowEnergy en;
    // Entries that are not numbers are skipped and the later ones move up, so [2, "x", 4] is
    // stored as 2, 4.
    if (auto l = json::get(*e, "perKgByShock"); l && l->IsArray())
      for (auto& x : l->GetArray())
        if (auto n = json::num(&x)) en.perKgByShock.push_back(*n);
    en.maxPerKg = json::num(*e, "maxPerKg");
    en.adultJ = json::num(*e, "adultJ");
    en.sync = json::isTrue(*e, "sync");
    r.energy = en;
  }
  if (auto q = json::get(o, "equip"); q && q->IsObject()) {
    r.equip = RowEquip{textOf(*q, "basis"), json::text(*q, "formula"), json::text(*q, "unit"),
                       readList(json::get(*q, "bands"), +[](const Value& b) {
                         return EquipBand{json::num(b, "lo").value_or(0), json::num(b, "hi").value_or(0),
                                          textOf(b, "text")};
                       })};
  }
  // A rule without a "bmi" object gets a Bound with no limits and is not dropped.
  r.obeseWeight = readList(json::get(o, "obeseWeight"), +[](const Value& w) {
    return DosingWeightRule{boundOf(json::get(w, "bmi")).value_or(Bound{}), textOf(w, "use")};
  });
  r.overMin = json::num(o, "overMin");
  r.maxRatePerMin = json::num(o, "maxRatePerMin");
  r.repeat = json::text(o, "repeat");
  r.site = json::text(o, "site");
  r.text = json::text(o, "text");
  r.short_ = json::text(o, "short");
  r.ruleText = json::text(o, "ruleText");
  r.note = json::text(o, "note");
  r.tags = json::strList(o, "tags");
  r.sourceUrl = textOf(o, "sourceUrl");
  r.sNo = textOf(o, "sNo");
  r.status = textOf(o, "status");
  r.hidden = json::isTrue(o, "hidden");
  // Doses (zero is impossible), then caps, dilutions, mixtures and energies (zero reads as absent).
  if (auto rule = json::get(o, "rule"))
    for (const char* k : {"perKg", "fixed", "range"}) checkAmount(*rule, k, ZeroIs::Fault, r.faults, "rule.");
  // For these fields zero means that no limit was given, while a zero dose in the rule above is a
  // fault. The prefixes used in the nested checks tell apart equal keys such as the row's "max"
  // and the infusion's "max".
  for (const char* k : {"max", "adultMax", "min", "maxRatePerMin"}) checkAmount(o, k, ZeroIs::Absent, r.faults);
  if (auto d = json::get(o, "dilution"))
    for (const char* k : {"toConc", "portionMl"}) checkAmount(*d, k, ZeroIs::Absent, r.faults, "dilution.");
  if (auto i = json::get(o, "infusion")) {
    for (const char* k : {"start", "max", "range"}) checkAmount(*i, k, ZeroIs::Absent, r.faults, "infusion.");
    if (auto m = json::get(*i, "mix"))
      for (const char* k : {"perKgAmount", "fixedAmount", "totalMl"})
        checkAmount(*m, k, ZeroIs::Absent, r.faults, "infusion.mix.");
  }
  if (auto e = json::get(o, "energy"))
    for (const char* k : {"maxPerKg", "adultJ"}) checkAmount(*e, k, ZeroIs::Absent, r.faults, "energy.");
  return r;
}

// Missing numbers become 0, which for ampMl means a vial of unknown size. The check therefore
// treats zero as absent, and the closing braces start the product with no faults.
SheetProduct readSheetProduct(const Value& o) {
  SheetProduct p{textOf(o, "id"),       textOf(o, "name"),  textOf(o, "generic"),
                 json::num(o, "conc").value_or(0), textOf(o, "concUnit"), json::num(o, "ampMl").value_or(0),
                 json::text(o, "label"), json::text(o, "kr"), json::text(o, "note"), {}};
  for (const char* k : {"conc", "ampMl"}) checkAmount(o, k, ZeroIs::Absent, p.faults);
  return p;
}

// Each entry is a list of month, 3rd, 50th and 97th percentile, in that order. An entry with fewer
// than four elements or a non-number among the first four is skipped whole; further elements are
// ignored.
std::vector<GrowthRow> growthRows(const Value* v) {
  std::vector<GrowthRow> out;
  if (!v || !v->IsArray()) return out;
  for (auto& e : v->GetArray()) {
    // The size must be tested before the elements are indexed, since rapidjson does not allow an
    // index past the end.
    if (!e.IsArray() || e.Size() < 4) continue;
    auto m = json::num(&e[0]), a = json::num(&e[1]), b = json::num(&e[2]), c = json::num(&e[3]);
    if (m && a && b && c) out.push_back(GrowthRow{*m, *a, *b, *c});
  }
  return out;
}

}  // namespace

// The pointers lead into packs, so they hold only while this object lives and its packs and rows
// are not changed. Rows that are hidden or not reviewed are included; callers apply shown()
// themselves.
std::vector<const Row*> V2Data::rows() const {
  std::vector<const Row*> out;
  for (auto& p : packs)
    for (auto& r : p.rows) out.push_back(&r);
  return out;
}

// With a duplicate id the first row in pack order wins, and an unknown id gives null.
const Row* V2Data::row(const std::string& id) const {
  for (auto& p : packs)
    for (auto& r : p.rows)
      if (r.id == id) return &r;
  return nullptr;
}

// emplace does not overwrite, so the first product with a given id is kept. The pointers lead into
// products and share its lifetime.
std::map<std::string, const SheetProduct*> V2Data::productMap() const {
  std::map<std::string, const SheetProduct*> m;
  for (auto& p : products) m.emplace(p.id, &p);
  return m;
}

// Lists the faults that reading stored in each row and product, one entry per fault, rows first.
// Hidden rows are reported as well.
std::vector<DataCheck> sheetChecks(const V2Data& d) {
  std::vector<DataCheck> out;
  for (const Row* r : d.rows())
    for (const DataFault& f : r->faults) out.push_back({"data/v2.json", "row:" + r->id, r->item, f});
  for (const SheetProduct& p : d.products)
    for (const DataFault& f : p.faults) out.push_back({"data/v2.json", "product:" + p.id, p.name, f});
  return out;
}

// Parses the raw text anew on each call. Absent text and text that readV2 rejects both give an
// empty list, so an empty result does not prove that the data was read.
std::vector<DataCheck> sheetChecks(const AppData& d) {
  std::optional<V2Data> v2 = d.v2 ? readV2(*d.v2) : std::nullopt;
  return v2 ? sheetChecks(*v2) : std::vector<DataCheck>{};
}

// Fails only when the text does not parse or its top level is not an object; faults inside single
// records are kept with those records and do not stop the reading.
std::optional<V2Data> readV2(std::string_view text) {
  rapidjson::Document doc;
  if (!json::parse(text, doc) || !doc.IsObject()) return std::nullopt;
  V2Data d;
  d.packs = readList(json::get(doc, "packs"), +[](const Value& p) {
    Pack pack{textOf(p, "pack"), textOf(p, "title"), textOf(p, "generatedAt"),
              readList(json::get(p, "rows"), readRow)};
    // A row without an id could not be found by row() or named in sheetChecks, so it is dropped
    // here, as are such products below.
    std::erase_if(pack.rows, [](const Row& r) { return r.id.empty(); });
    return pack;
  });
  d.products = readList(json::get(doc, "products"), readSheetProduct);
  std::erase_if(d.products, [](const SheetProduct& p) { return p.id.empty(); });
  if (auto g = json::get(doc, "growth"); g && g->IsObject()) {
    // The growth table is set once "wfa" is an object, even if one sex is missing; that sex then
    // has an empty list.
    if (auto wfa = json::get(*g, "wfa"); wfa && wfa->IsObject())
      d.growth = GrowthTable{growthRows(json::get(*wfa, "M")), growthRows(json::get(*wfa, "F"))};
  }
  return d;
}

}  // namespace tivra
