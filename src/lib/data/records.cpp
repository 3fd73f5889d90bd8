/*
 * Copies parsed JSON values into records that own their strings and lists. Small helpers each
 * fetch one field by key in one shape, the readers combine them, and nested lists go through
 * readList with the element's reader, so readDrug reaches regimens, products and families, and
 * readCard reaches weight doses. Products, regimens and weight doses then get a second pass over
 * the same JSON value, not over the record, that collects impossible numbers in the record's
 * faults. The closing functions work on finished records or their text fields and touch no JSON.
 * No state is shared between calls.
 */
#include "lib/data/records.h"

#include <cctype>

#include "lib/data/json.h"

namespace tivra {
namespace {

using V = rapidjson::Value;

// An absent value becomes "" here, while t keeps it as nullopt; which one a reader uses follows
// the member's type in the record, std::string or OptText.
std::string s(const V& o, const char* k) { return json::str(o, k).value_or(std::string()); }
OptText t(const V& o, const char* k) { return json::text(o, k); }
OptNum n(const V& o, const char* k) { return json::num(o, k); }
bool b(const V& o, const char* k) { return json::isTrue(o, k); }
Texts l(const V& o, const char* k) { return json::strList(o, k); }
NumRange r(const V& o, const char* k) { return rangeOf(o, k); }
// Null covers both an absent key and a value that is not an object, so the `if (const V* x =
// rec(...))` pattern below leaves an optional member unset for either.
const V* rec(const V& o, const char* k) {
  const V* v = json::get(o, k);
  return v && v->IsObject() ? v : nullptr;
}

Ampule readAmpule(const V& v) { return {n(v, "ml"), s(v, "unit")}; }

AgeBand readAgeBand(const V& v) {
  // Positional initialisation follows the member order of AgeBand. The four numbers share one
  // type, so swapping min_months with min_kg here or in the struct would still compile and
  // silently mix ages with weights.
  return {s(v, "label"), n(v, "min_months"), n(v, "max_months"), n(v, "min_kg"), n(v, "max_kg"),
          r(v, "mg_per_dose"), r(v, "times_per_day")};
}

AmountBand readAmountBand(const V& v) {
  AmountBand a;
  a.label = s(v, "label");
  a.min_months = n(v, "min_months");
  a.max_months = n(v, "max_months");
  a.amount = r(v, "amount");
  a.unit = t(v, "unit");
  a.times_per_day = r(v, "times_per_day");
  a.interval_h = r(v, "interval_h");
  a.interval_h_min = n(v, "interval_h_min");
  a.max_times_per_day = n(v, "max_times_per_day");
  a.max_amount_per_day = n(v, "max_amount_per_day");
  return a;
}

TitrationStep readStep(const V& v) {
  return {r(v, "mg_per_dose"), n(v, "times_per_day"), r(v, "days"), t(v, "label")};
}

AgeMaxRow readAgeMax(const V& v) { return {n(v, "min_months"), n(v, "max_months"), n(v, "mg")}; }

AgeContra readAgeContra(const V& v) { return {n(v, "below_months"), s(v, "text"), t(v, "source"), b(v, "soft")}; }

WeightBand readWeightBand(const V& v) { return {r(v, "dose"), n(v, "min_kg"), n(v, "max_kg")}; }

// Notes impossible values of the listed fields of o, and of each record of o's list `listKey`.
void checkFields(const V& o, std::initializer_list<const char*> keys, ZeroIs zero, DataFaults& out,
                 std::string_view prefix = "") {
  // The keys are looked up in the JSON again, independently of what the reader stored: a field
  // newly added to a reader is checked only once its name is also put in one of these lists.
  for (const char* k : keys) checkAmount(o, k, zero, out, prefix);
}
void checkRows(const V& o, const char* listKey, std::initializer_list<const char*> doses,
               std::initializer_list<const char*> others, DataFaults& out) {
  const V* list = json::get(o, listKey);
  if (!list || !list->IsArray()) return;
  // For the list "age_bands" the prefix is "age_bands."; it holds no row index, so all rows of a
  // list pass the same one.
  std::string prefix = std::string(listKey) + ".";
  for (const V& row : list->GetArray()) {
    // The two key lists differ in what zero means: in `doses` a zero is itself a fault, in
    // `others` it stands for no value given.
    checkFields(row, doses, ZeroIs::Fault, out, prefix);
    checkFields(row, others, ZeroIs::Absent, out, prefix);
  }
}

}  // namespace

// Takes a pointer so that the result of json::get can be passed on untested: null or a non-object
// gives a review with all four fields absent.
Review readReview(const V* v) {
  if (!v || !v->IsObject()) return {};
  return {t(*v, "status"), t(*v, "reviewer"), t(*v, "date"), t(*v, "note")};
}

Product readProduct(const V& v) {
  Product p;
  p.name = s(v, "name");
  p.display = t(v, "display");
  p.maker = s(v, "maker");
  p.form = t(v, "form");
  p.item_seq = s(v, "item_seq");
  p.spclty = s(v, "spclty");
  p.insured = b(v, "insured");
  p.in_stock = b(v, "in_stock");
  p.mg_per_ml = n(v, "mg_per_ml");
  p.mg_per_g = n(v, "mg_per_g");
  p.unit_mg = n(v, "unit_mg");
  p.units_per_ml = n(v, "units_per_ml");
  p.salt_mg_per_ml = n(v, "salt_mg_per_ml");
  p.conc_note = t(v, "conc_note");
  p.main_ingr = t(v, "main_ingr");
  p.note = t(v, "note");
  p.ampules = readList(json::get(v, "ampules"), readAmpule);
  // Set for any object, even one without mg, so users of per_container still have to test its mg.
  if (const V* pc = rec(v, "per_container")) p.per_container = PerContainer{n(*pc, "mg"), s(*pc, "unit")};
  p.whole_only = b(v, "whole_only");
  p.no_bolus = b(v, "no_bolus");
  // Concentrations and strengths: zero reads as absent.
  checkFields(v, {"mg_per_ml", "mg_per_g", "unit_mg", "units_per_ml", "salt_mg_per_ml"}, ZeroIs::Absent, p.faults);
  checkRows(v, "ampules", {}, {"ml"}, p.faults);
  // A single object, which checkRows would skip as not being a list, so it is checked directly
  // with the prefix spelled out in the same "name." form.
  if (const V* pc = rec(v, "per_container")) checkAmount(*pc, "mg", ZeroIs::Absent, p.faults, "per_container.");
  return p;
}

Regimen readRegimen(const V& v) {
  Regimen g;
  g.id = s(v, "id");
  g.label = s(v, "label");
  g.basis = s(v, "basis");
  g.intl = t(v, "intl");
  g.note = t(v, "note");
  g.source = t(v, "source");
  g.adult = b(v, "adult");
  g.prn = b(v, "prn");
  g.min_age_months = n(v, "min_age_months");
  g.max_age_months = n(v, "max_age_months");
  g.min_kg = n(v, "min_kg");
  g.max_kg = n(v, "max_kg");
  g.age_unknown_ok = b(v, "age_unknown_ok");
  g.mg_per_dose = r(v, "mg_per_dose");
  g.mg_per_kg_dose = r(v, "mg_per_kg_dose");
  g.mg_per_kg_day = r(v, "mg_per_kg_day");
  g.ml_per_kg = r(v, "ml_per_kg");
  g.over_hours = n(v, "over_hours");
  g.first_dose = n(v, "first_dose");
  g.times_per_day = r(v, "times_per_day");
  g.interval_h = r(v, "interval_h");
  g.max_times_per_day = n(v, "max_times_per_day");
  g.max_mg_per_dose = n(v, "max_mg_per_dose");
  g.max_mg_per_day = n(v, "max_mg_per_day");
  g.max_mg_per_kg_day = n(v, "max_mg_per_kg_day");
  g.max_mg_per_day_under_30kg = n(v, "max_mg_per_day_under_30kg");
  g.max_mg_per_day_by_age = readList(json::get(v, "max_mg_per_day_by_age"), readAgeMax);
  g.duration_days = r(v, "duration_days");
  g.repeat_after_days = n(v, "repeat_after_days");
  g.timing = t(v, "timing");
  // Needs both the object and its amount; without an amount, fixed stays unset rather than holding
  // an empty text.
  if (const V* f = rec(v, "fixed"))
    if (auto amount = json::str(*f, "amount")) g.fixed = FixedAmount{*amount};
  // Unlike fixed, this is set for any object, even one with none of the four members, so each
  // member has to be tested on its own.
  if (const V* pp = rec(v, "product_prefer"))
    g.product_prefer =
        ProductPrefer{t(*pp, "name_re"), t(*pp, "ratio"), n(*pp, "min_mg_per_ml"), n(*pp, "max_mg_per_ml")};
  g.age_bands = readList(json::get(v, "age_bands"), readAgeBand);
  g.amount_bands = readList(json::get(v, "amount_bands"), readAmountBand);
  g.titration = readList(json::get(v, "titration"), readStep);
  g.family = t(v, "family");
  // Doses (zero is impossible), then counts, intervals and caps (zero reads as absent).
  checkFields(v, {"mg_per_dose", "mg_per_kg_dose", "mg_per_kg_day", "ml_per_kg", "first_dose"}, ZeroIs::Fault,
              g.faults);
  checkFields(v, {"times_per_day", "interval_h", "max_times_per_day", "max_mg_per_dose", "max_mg_per_day",
                  "max_mg_per_kg_day", "max_mg_per_day_under_30kg"},
              ZeroIs::Absent, g.faults);
  // The mg of these rows is a daily cap, not a dose, so it goes in the second list, where zero
  // reads as absent, and the dose list is empty.
  checkRows(v, "max_mg_per_day_by_age", {}, {"mg"}, g.faults);
  checkRows(v, "age_bands", {"mg_per_dose"}, {"times_per_day"}, g.faults);
  checkRows(v, "amount_bands", {"amount"}, {"times_per_day", "interval_h", "max_amount_per_day"}, g.faults);
  checkRows(v, "titration", {"mg_per_dose"}, {"times_per_day"}, g.faults);
  return g;
}

Family readFamily(const V& v) {
  return {s(v, "id"), s(v, "label"), t(v, "form"), t(v, "unit"), l(v, "item_seqs"), l(v, "names"),
          t(v, "label_from"), t(v, "label_source")};
}

Drug readDrug(const V& v) {
  Drug d;
  d.id = s(v, "id");
  d.name_ko = s(v, "name_ko");
  d.name_en = s(v, "name_en");
  d.aliases = l(v, "aliases");
  d.class_ = t(v, "class");
  d.route = s(v, "route");
  // Each regimen and product arrives with its own faults filled in. Drug has no fault list of its
  // own, so a caller wanting them has to walk both lists.
  d.regimens = readList(json::get(v, "regimens"), readRegimen);
  d.products = readList(json::get(v, "products"), readProduct);
  d.cautions = l(v, "cautions");
  d.contraindications = l(v, "contraindications");
  d.sources = l(v, "sources");
  d.review = readReview(json::get(v, "review"));
  d.min_age_months = n(v, "min_age_months");
  d.min_age_text = t(v, "min_age_text");
  if (const V* a = rec(v, "age_limit"))
    d.age_limit = AgeLimit{n(*a, "min_months"), t(*a, "rule"), t(*a, "quote"), t(*a, "url")};
  d.age_contra = readList(json::get(v, "age_contra"), readAgeContra);
  d.high_alert = t(v, "high_alert");
  d.infusion_units = l(v, "infusion_units");
  if (const V* i = rec(v, "infusion_default"))
    d.infusion_default = InfusionDefault{n(*i, "amount"), t(*i, "unit"), n(*i, "total_ml"), b(*i, "neat"),
                                         t(*i, "text"),   t(*i, "source"), t(*i, "review")};
  d.display_unit = t(v, "display_unit");
  d.kind = t(v, "kind");
  d.families = readList(json::get(v, "families"), readFamily);
  return d;
}

SetItem readSetItem(const V& v) {
  // The order must match SetItem: drug, regimen and label are adjacent strings and alt and addon
  // adjacent bools, so the compiler would not catch a swapped pair.
  return {s(v, "drug"), s(v, "regimen"), s(v, "label"), t(v, "choice"), b(v, "alt"), b(v, "addon"), t(v, "pop")};
}

SetFlag readSetFlag(const V& v) { return {s(v, "when"), s(v, "text"), b(v, "stop"), t(v, "link")}; }

Set readSet(const V& v) {
  Set x;
  x.id = s(v, "id");
  x.name = s(v, "name");
  x.aliases = l(v, "aliases");
  x.summary = s(v, "summary");
  x.category = t(v, "category");
  x.population = t(v, "population");
  x.chronic = b(v, "chronic");
  x.items = readList(json::get(v, "items"), readSetItem);
  x.flags = readList(json::get(v, "flags"), readSetFlag);
  x.notes = l(v, "notes");
  x.red_flags = l(v, "red_flags");
  x.followup = l(v, "followup");
  x.combo = l(v, "combo");
  x.rx_join = t(v, "rx_join");
  x.context = t(v, "context");
  x.sources = l(v, "sources");
  x.review = readReview(json::get(v, "review"));
  return x;
}

WeightDose readWeightDose(const V& v) {
  WeightDose w;
  w.label = s(v, "label");
  w.per_kg = r(v, "per_kg");
  w.unit = s(v, "unit");
  w.max = n(v, "max");
  w.min = n(v, "min");
  w.conc_mg_per_ml = n(v, "conc_mg_per_ml");
  // Must come before the per_kg check below, which tests w.bands. What counts is the records kept,
  // not the JSON list: bands of ["x"] leaves w.bands empty, so per_kg is still checked.
  w.bands = readList(json::get(v, "bands"), readWeightBand);
  w.drug = t(v, "drug");
  w.hero = b(v, "hero");
  w.route = t(v, "route");
  if (const V* i = rec(v, "infusion")) w.infusion = CardInfusion{s(*i, "diluent"), n(*i, "diluent_ml"), n(*i, "drug_mg")};
  w.note = t(v, "note");
  w.source = t(v, "source");
  // The amount per kg (not read when bands give the doses), band doses, caps and concentration.
  if (w.bands.empty()) checkAmount(v, "per_kg", ZeroIs::Fault, w.faults);
  checkFields(v, {"max", "min", "conc_mg_per_ml"}, ZeroIs::Absent, w.faults);
  checkRows(v, "bands", {"dose"}, {}, w.faults);
  return w;
}

Card readCard(const V& v) {
  Card c;
  c.id = s(v, "id");
  c.number = s(v, "number");
  c.title = s(v, "title");
  c.aliases = l(v, "aliases");
  c.population = t(v, "population");
  c.primary = l(v, "primary");
  c.why = s(v, "why");
  c.alternatives = l(v, "alternatives");
  c.pediatric = l(v, "pediatric");
  c.cautions = l(v, "cautions");
  c.dilution = t(v, "dilution");
  c.weight_doses = readList(json::get(v, "weight_doses"), readWeightDose);
  c.sources = l(v, "sources");
  c.review = readReview(json::get(v, "review"));
  c.hero_branch = b(v, "hero_branch");
  if (const V* k = rec(v, "kr_label")) c.kr_label = KrLabel{s(*k, "drug"), s(*k, "item_seq"), n(*k, "blocks")};
  return c;
}

Source readSource(const V& v) {
  // From status on, all five members are OptText, so their order here has to be kept in step with
  // Source by hand.
  return {s(v, "id"), s(v, "title"), s(v, "url"), t(v, "status"), t(v, "checked"), t(v, "quote"), t(v, "date"),
          t(v, "note")};
}

Supply readSupply(const V& v) {
  return {s(v, "id"), s(v, "name"), s(v, "group"), l(v, "aliases"), s(v, "desc"), t(v, "sizes")};
}

SuppliesFile readSuppliesFile(const V& v) {
  SuppliesFile f;
  f._schema = t(v, "_schema");
  f._generated = t(v, "_generated");
  f.review = readReview(json::get(v, "review"));
  f.sources = l(v, "sources");
  f.items = readList(json::get(v, "items"), readSupply);
  return f;
}

// Returns a reference into p, so p must outlive its use. There is no test for an empty display
// because OptText holds no empty string.
const std::string& productDisplayName(const Product& p) { return p.display ? *p.display : p.name; }

int approvalYear(const std::string& item_seq) {
  // The loop below indexes 0 to 3 without a bounds test and relies on this one.
  if (item_seq.size() < 4) return 9999;
  int year = 0;
  for (int i = 0; i < 4; ++i) {
    // std::isdigit is undefined for negative values, which a plain char can have for non-ASCII
    // bytes, hence the cast.
    unsigned char c = static_cast<unsigned char>(item_seq[i]);
    if (!std::isdigit(c)) return 9999;
    // A text starting "2019" builds up as 2, 20, 201, 2019.
    year = year * 10 + (c - '0');
  }
  return year >= 1900 && year <= 2100 ? year : 9999;
}

const char* setPopulation(const Set& s) {
  // An absent population is unequal to any text, so it falls through both tests to "child", as
  // does another spelling such as "Adult". The results are string literals, so callers may keep
  // the pointer.
  if (s.population == "adult") return "adult";
  if (s.population == "all") return "all";
  return "child";
}

bool isWardCard(const Card& c) {
  // Whole-number value of the leading digits ("26a" is 26); no digits is no number.
  size_t i = 0;
  while (i < c.number.size() && (c.number[i] == ' ' || c.number[i] == '\t')) ++i;
  // The size test comes first so that an empty or blank number is not indexed past its end. A sign
  // or letter in front, as in "-30" or "A26", also gives false.
  if (i == c.number.size() || !std::isdigit(static_cast<unsigned char>(c.number[i]))) return false;
  long v = 0;
  // The v < 1000 bound keeps v at 9999 or less, so a long run of digits cannot overflow. Stopping
  // early does not change the answer: "26000" stops at 2600, already far above 35.
  for (; i < c.number.size() && std::isdigit(static_cast<unsigned char>(c.number[i])) && v < 1000; ++i)
    v = v * 10 + (c.number[i] - '0');
  // "026" gives 26 and "35b" gives 35, both inside; "126" is read whole as 126 and is outside.
  return v >= 26 && v <= 35;
}

}  // namespace tivra
