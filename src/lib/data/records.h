// The records of the five core reference formats (drugs, sets, cards, sources, supplies) and their
// tolerant readers. Member names follow the data's own field names; absent or null is std::nullopt.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "lib/data/plausible.h"
#include "lib/data/range.h"

namespace tivra {

using OptNum = std::optional<double>;
using OptText = std::optional<std::string>;  // never an empty string: empty reads as absent
using Texts = std::vector<std::string>;

// Review record of drugs, sets, cards and the supplies file. Only `date` reaches a screen.
struct Review {
  OptText status, reviewer, date, note;
};

// ---- Drugs ----

struct Ampule {
  OptNum ml;
  std::string unit;  // container word: "앰플", "바이알", ...
};

struct PerContainer {
  OptNum mg;
  std::string unit;
};

struct Product {
  std::string name;
  OptText display;
  std::string maker;
  OptText form;
  std::string item_seq;
  std::string spclty;
  bool insured = false;
  bool in_stock = false;
  OptNum mg_per_ml, mg_per_g, unit_mg, units_per_ml, salt_mg_per_ml;
  OptText conc_note, main_ingr, note;
  std::vector<Ampule> ampules;
  std::optional<PerContainer> per_container;
  bool whole_only = false;
  bool no_bolus = false;
  DataFaults faults;  // impossible concentrations (see plausible.h)
};

struct AgeBand {
  std::string label;
  OptNum min_months, max_months, min_kg, max_kg;
  NumRange mg_per_dose, times_per_day;
};

struct AmountBand {
  std::string label;
  OptNum min_months, max_months;
  NumRange amount;
  OptText unit;
  NumRange times_per_day, interval_h;
  OptNum interval_h_min, max_times_per_day, max_amount_per_day;
};

struct TitrationStep {
  NumRange mg_per_dose;
  OptNum times_per_day;
  NumRange days;
  OptText label;
};

struct AgeMaxRow {
  OptNum min_months, max_months, mg;
};

struct FixedAmount {
  std::string amount;
};

struct ProductPrefer {
  OptText name_re, ratio;
  OptNum min_mg_per_ml, max_mg_per_ml;
};

struct Regimen {
  std::string id;
  std::string label;
  std::string basis;  // "label" or "guideline"
  OptText intl, note, source;
  bool adult = false;
  bool prn = false;
  OptNum min_age_months, max_age_months, min_kg, max_kg;
  bool age_unknown_ok = false;
  NumRange mg_per_dose, mg_per_kg_dose, mg_per_kg_day, ml_per_kg;
  OptNum over_hours, first_dose;
  NumRange times_per_day, interval_h;
  OptNum max_times_per_day, max_mg_per_dose, max_mg_per_day, max_mg_per_kg_day, max_mg_per_day_under_30kg;
  std::vector<AgeMaxRow> max_mg_per_day_by_age;
  NumRange duration_days;
  OptNum repeat_after_days;
  OptText timing;
  std::optional<FixedAmount> fixed;
  std::optional<ProductPrefer> product_prefer;
  std::vector<AgeBand> age_bands;
  std::vector<AmountBand> amount_bands;
  std::vector<TitrationStep> titration;
  OptText family;
  DataFaults faults;  // impossible doses, counts or caps, its bands and steps included (see plausible.h)
};

struct Family {
  std::string id, label;
  OptText form, unit;
  Texts item_seqs, names;
  OptText label_from, label_source;
};

struct AgeLimit {
  OptNum min_months;
  OptText rule, quote, url;
};

struct AgeContra {
  OptNum below_months;
  std::string text;
  OptText source;
  bool soft = false;
};

struct InfusionDefault {
  OptNum amount;
  OptText unit;
  OptNum total_ml;
  bool neat = false;
  OptText text, source, review;
};

struct Drug {
  std::string id, name_ko, name_en;
  Texts aliases;
  OptText class_;  // the data's `class`
  std::string route;
  std::vector<Regimen> regimens;
  std::vector<Product> products;
  Texts cautions, contraindications, sources;
  Review review;
  OptNum min_age_months;
  OptText min_age_text;
  std::optional<AgeLimit> age_limit;
  std::vector<AgeContra> age_contra;
  OptText high_alert;
  Texts infusion_units;
  std::optional<InfusionDefault> infusion_default;
  OptText display_unit, kind;
  std::vector<Family> families;
};

// ---- Sets ----

struct SetItem {
  std::string drug, regimen, label;
  OptText choice;
  bool alt = false;
  bool addon = false;
  OptText pop;  // "child" or "adult"
};

struct SetFlag {
  std::string when, text;
  bool stop = false;
  OptText link;
};

struct Set {
  std::string id, name;
  Texts aliases;
  std::string summary;
  OptText category;
  OptText population;  // as stored; see setPopulation
  bool chronic = false;
  std::vector<SetItem> items;
  std::vector<SetFlag> flags;
  Texts notes, red_flags, followup, combo;
  OptText rx_join, context;
  Texts sources;
  Review review;
};

// ---- Cards ----

struct WeightBand {
  NumRange dose;
  OptNum min_kg, max_kg;  // min exclusive, max inclusive
};

struct CardInfusion {
  std::string diluent;
  OptNum diluent_ml, drug_mg;
};

struct WeightDose {
  std::string label;
  NumRange per_kg;
  std::string unit;
  OptNum max, min, conc_mg_per_ml;
  std::vector<WeightBand> bands;
  OptText drug;
  bool hero = false;
  OptText route;
  std::optional<CardInfusion> infusion;
  OptText note, source;
  DataFaults faults;  // impossible amounts, caps or concentration (see plausible.h)
};

struct KrLabel {
  std::string drug, item_seq;
  OptNum blocks;
};

struct Card {
  std::string id, number, title;
  Texts aliases;
  OptText population;  // "adult" or "child"; absent = both
  Texts primary;
  std::string why;
  Texts alternatives, pediatric, cautions;
  OptText dilution;
  std::vector<WeightDose> weight_doses;
  Texts sources;
  Review review;
  bool hero_branch = false;
  std::optional<KrLabel> kr_label;
};

// ---- Sources and supplies ----

struct Source {
  std::string id, title, url;
  OptText status, checked, quote, date, note;
};

struct Supply {
  std::string id, name, group;
  Texts aliases;
  std::string desc;
  OptText sizes;
};

struct SuppliesFile {
  OptText _schema, _generated;
  Review review;
  Texts sources;
  std::vector<Supply> items;
};

// ---- Readers: never fail; a value of the wrong type reads as absent, non-record list items are skipped ----

Review readReview(const rapidjson::Value* v);
Product readProduct(const rapidjson::Value& v);
Regimen readRegimen(const rapidjson::Value& v);
Family readFamily(const rapidjson::Value& v);
Drug readDrug(const rapidjson::Value& v);
SetItem readSetItem(const rapidjson::Value& v);
SetFlag readSetFlag(const rapidjson::Value& v);
Set readSet(const rapidjson::Value& v);
WeightDose readWeightDose(const rapidjson::Value& v);
Card readCard(const rapidjson::Value& v);
Source readSource(const rapidjson::Value& v);
Supply readSupply(const rapidjson::Value& v);
SuppliesFile readSuppliesFile(const rapidjson::Value& v);

// Every record item of a list (non-records skipped); empty when v is not a list.
template <class T>
std::vector<T> readList(const rapidjson::Value* v, T (*read)(const rapidjson::Value&)) {
  std::vector<T> out;
  if (!v || !v->IsArray()) return out;
  out.reserve(v->Size());
  for (auto& e : v->GetArray())
    if (e.IsObject()) out.push_back(read(e));
  return out;
}

// ---- Small rules over the records ----

// The name a product is shown by: `display`, else `name`.
const std::string& productDisplayName(const Product& p);
// Year of approval from the first four digits of an item_seq; 9999 (sorts last) when unknown
// or outside 1900..2100.
int approvalYear(const std::string& item_seq);
// A set's population with the default applied: "adult" or "all" as stored, anything else "child".
const char* setPopulation(const Set& s);
// Ward-call card: the whole-number value of its number text is 26 to 35.
bool isWardCard(const Card& c);

}  // namespace tivra
