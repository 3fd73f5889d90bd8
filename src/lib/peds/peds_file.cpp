// Readers of the paediatric one-sheet file and the oral antibiotic sheet file.
#include "lib/peds/peds_file.h"

#include "lib/data/json.h"

namespace tivra {
namespace {

using json::Value;

// Does nothing for a null or non-array list and skips items that are not objects. Callers can
// therefore pass the result of json::get without checking it first.
template <class F>
void eachObject(const Value* list, F f) {
  if (!list || !list->IsArray()) return;
  for (const Value& v : list->GetArray())
    if (v.IsObject()) f(v);
}

// Turns a missing value into empty text. Fields that must tell missing from empty are optional and
// are read with json::text or json::str instead.
std::string textOr(const Value& o, const char* k) { return json::str(o, k).value_or(""); }

// Each bound is read on its own, so a row may have only one of them or neither.
void readBand(const Value& o, AgeSpan& b) {
  b.minMonths = json::num(o, "min_months");
  b.maxMonths = json::num(o, "max_months");
}

// Both ends are dereferenced, so this relies on present() holding only when lo and hi are both
// set.
std::optional<Pair> pairOf(const Value& o, const char* k) {
  NumRange r = rangeOf(o, k);
  if (!r.present()) return std::nullopt;
  return Pair{*r.lo, *r.hi};
}

// The text is required: without it the sources are dropped as well.
std::optional<TextSources> textSources(const Value* v) {
  if (!v || !v->IsObject()) return std::nullopt;
  auto t = json::str(*v, "text");
  if (!t) return std::nullopt;
  return TextSources{*t, json::strList(*v, "sources")};
}

}  // namespace

// Fails only when the text does not parse or its root is not an object. After that each top-level
// part is read independently, and a missing one leaves its default in the result.
std::optional<PedsFile> readPedsFile(std::string_view text) {
  rapidjson::Document d;
  if (!json::parse(text, d) || !d.IsObject()) return std::nullopt;
  PedsFile f;
  f.generated = json::str(d, "_generated");
  f.review = readReview(json::get(d, "review"));
  if (const Value* v = json::get(d, "vitals")) {
    f.vitals.sources = json::strList(*v, "sources");
    eachObject(json::get(v, "rows"), [&](const Value& o) {
      VitalRow r;
      readBand(o, r);
      r.label = textOr(o, "label");
      r.hr = pairOf(o, "hr");
      r.rr = pairOf(o, "rr");
      f.vitals.rows.push_back(std::move(r));
    });
    f.vitals.hypotension = textSources(json::get(v, "hypotension"));
  }
  if (const Value* a = json::get(d, "airway"); a && a->IsObject()) {
    auto& w = f.airway;
    w.sources = json::strList(*a, "sources");
    // The formula texts stay absent when this object is missing; the airway lists below are read
    // all the same.
    if (const Value* fm = json::get(a, "formulas"); fm && fm->IsObject()) {
      w.ett = json::text(*fm, "ett");
      w.depth = json::text(*fm, "depth");
      w.suction = json::text(*fm, "suction");
      w.cuffed = json::text(*fm, "cuffed");
    }
    eachObject(json::get(a, "lma"), [&](const Value& o) {
      // A row without a size is skipped, while one without max_kg is kept with no upper weight.
      if (auto s = json::str(o, "size")) w.lma.push_back({*s, json::num(o, "max_kg")});
    });
    w.lmaSources = json::strList(*a, "lma_sources");
    eachObject(json::get(a, "blade"), [&](const Value& o) {
      BladeRow r;
      readBand(o, r);
      r.text = textOr(o, "text");
      w.blade.push_back(std::move(r));
    });
    w.bladeSources = json::strList(*a, "blade_sources");
    w.neonatal = textSources(json::get(a, "neonatal"));
    if (const Value* t = json::get(a, "ett_age"); t && t->IsObject()) {
      // decltype gets at the table type, which is nested in an unnamed struct. The table is filled
      // locally and then moved in, so ettAge stays empty unless an ett_age object exists.
      decltype(w.ettAge)::value_type table{textOr(*t, "table"), json::strList(*t, "sources"), {}};
      eachObject(json::get(t, "rows"), [&](const Value& o) {
        EttAgeRow r;
        readBand(o, r);
        r.label = textOr(o, "label");
        r.tube = textOr(o, "tube");
        r.blade = textOr(o, "blade");
        table.rows.push_back(std::move(r));
      });
      w.ettAge = std::move(table);
    }
    if (const Value* t = json::get(a, "ett_length"); t && t->IsObject()) {
      decltype(w.ettLength)::value_type table{textOr(*t, "table"), json::strList(*t, "sources"), {}};
      eachObject(json::get(t, "rows"), [&](const Value& o) {
        // The values are positional and must follow the field order of EttLengthRow: label, tube,
        // lipTip, blade, suction, stylet. All are strings, so a swapped pair would still compile.
        table.rows.push_back({textOr(o, "label"), textOr(o, "tube"), textOr(o, "lip_tip"), textOr(o, "blade"),
                              textOr(o, "suction"), textOr(o, "stylet")});
      });
      w.ettLength = std::move(table);
    }
  }
  if (const Value* e = json::get(d, "energy"); e && e->IsObject()) {
    f.energy.sources = json::strList(*e, "sources");
    f.energy.text = json::strList(*e, "text");
    // The text may be a list or a single string. When the list reading gives nothing, a lone
    // string becomes a list of one item.
    if (f.energy.text.empty())
      if (auto one = json::str(*e, "text")) f.energy.text.push_back(*one);
  }
  // A missing cell in an equipment row becomes empty text, and the row is kept.
  if (const Value* e = json::get(d, "equipment"); e && e->IsObject()) {
    f.equipment.sources = json::strList(*e, "sources");
    eachObject(json::get(e, "rows"), [&](const Value& o) {
      EquipRow r;
      readBand(o, r);
      r.label = textOr(o, "label");
      r.ng = textOr(o, "ng");
      r.foley = textOr(o, "foley");
      r.chest = textOr(o, "chest");
      r.iv = textOr(o, "iv");
      f.equipment.rows.push_back(std::move(r));
    });
  }
  if (const Value* g = json::get(d, "gcs"); g && g->IsObject()) {
    // Built locally and moved in at the end, so f.gcs is set only when the file has a gcs object.
    // Missing lists inside it do not prevent that.
    PedsFile::Gcs gcs;
    gcs.eye = json::strList(*g, "eye");
    gcs.verbal = json::strList(*g, "verbal");
    gcs.verbalInfant = json::strList(*g, "verbal_infant");
    gcs.motor = json::strList(*g, "motor");
    gcs.motorInfant = json::strList(*g, "motor_infant");
    gcs.note = textOr(*g, "note");
    gcs.sources = json::strList(*g, "sources");
    f.gcs = std::move(gcs);
  }
  if (const Value* p = json::get(d, "pat"); p && p->IsObject()) {
    PedsFile::Pat pat;
    eachObject(json::get(p, "sides"), [&](const Value& o) {
      // A side needs an id to be kept; its label and findings may be empty.
      if (auto id = json::str(o, "id")) pat.sides.push_back({*id, textOr(o, "label"), json::strList(o, "abnormal")});
    });
    eachObject(json::get(p, "combos"), [&](const Value& o) {
      // No field is required here, so a combination is kept even with empty text. The values
      // follow the field order of PatCombo.
      pat.combos.push_back({json::strList(o, "sides"), textOr(o, "text"), json::text(o, "card")});
    });
    pat.sources = json::strList(*p, "sources");
    f.pat = std::move(pat);
  }
  eachObject(json::get(d, "sections"), [&](const Value& o) {
    PedsSection s;
    s.id = textOr(o, "id");
    s.toc = textOr(o, "toc");
    s.title = textOr(o, "title");
    s.note = json::text(o, "note");
    eachObject(json::get(o, "rows"), [&](const Value& r) {
      PedsRow row;
      // A card name makes the row a reference; without one the object is read as a weight row of
      // its own. The label is filled in both cases, but row.note only for a reference.
      if (auto card = json::str(r, "card")) {
        row.card = *card;
        row.label = textOr(r, "label");
        row.note = json::text(r, "note");
      } else {
        row.own = readWeightDose(r);
        row.label = row.own->label;
      }
      s.rows.push_back(std::move(row));
    });
    // A section is kept even when it has no rows.
    f.sections.push_back(std::move(s));
  });
  return f;
}

// Follows the same rules as readPedsFile: only unparsable text or a root that is not an object
// gives none, and missing sections leave an empty list.
std::optional<PabxFile> readPabxFile(std::string_view text) {
  rapidjson::Document d;
  if (!json::parse(text, d) || !d.IsObject()) return std::nullopt;
  PabxFile f;
  f.generated = json::str(d, "_generated");
  f.review = readReview(json::get(d, "review"));
  eachObject(json::get(d, "sections"), [&](const Value& o) {
    // Positional too: id, toc, title and note in the order of PabxSection, then the empty row list
    // filled below.
    PabxSection s{textOr(o, "id"), textOr(o, "toc"), textOr(o, "title"), textOr(o, "note"), {}};
    eachObject(json::get(o, "rows"), [&](const Value& r) {
      auto drug = json::str(r, "drug");
      auto reg = json::str(r, "regimen");
      // A row needs both drug and regimen; with either missing it is skipped, and its section
      // still stays in the file.
      if (drug && reg) s.rows.push_back({*drug, *reg, json::text(r, "label")});
    });
    f.sections.push_back(std::move(s));
  });
  return f;
}

}  // namespace tivra
