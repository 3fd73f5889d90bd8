// drugs.json at the shipped scale: 322 drugs (76 injectables, 25 combinations), 794 regimens
// (15 drugs without any), 10,132 products.
#include <set>

#include "world.h"

namespace tivra::gen {
namespace {

// Streams a random drug list to drugs.json and keeps a short record of each drug in World.
// writeDrugs first settles how many regimens and products each drug gets, then writes the drugs
// one by one, calling writeRegimen and writeProduct while the matching JSON array is open. Both
// also append to the GenDrug, which the family of a combination reads back afterwards. The
// position in the list decides the type: 0 to 75 are injectables, 76 to 100 combinations, the rest
// ordinary drugs. All draws advance one shared Rng, so adding or moving a draw shifts the values
// that follow. World's source ids must be filled beforehand, since regimens cite them.
constexpr int kDrugs = 322, kInj = 76, kCombo = 25, kRegimens = 794, kNoRegimen = 15, kProducts = 10132;

const char* kTimings[] = {"식후", "식전", "취침 전", "아침 식후", "식후 · 취침 시"};
const char* kIntl[] = {"FDA", "SmPC", "WHO", "BNF", "Lexicomp", "AAP", "IDSA"};
const char* kHighAlert[] = {"opioid", "anticoag", "insulin", "kcl_kphos", "mg_hypertonic_nacl"};
const char* kRates[] = {"mcg/kg/min", "mcg/min", "mcg/h", "mg/kg/h", "mg/h", "mg/min", "U/kg/h", "U/h"};

double strengthMg(Rng& rng) {
  static const double s[] = {0.25, 0.5, 1, 2, 2.5, 4, 5, 10, 20, 25, 40, 50, 75, 100, 150, 200, 250, 300, 400, 500, 625, 1000};
  return s[rng.next() % std::size(s)];
}

// %g drops trailing zeros, so 2.5 and 500 print as such, where std::to_string would give 2.500000.
std::string mgText(double mg) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", mg);
  return std::string(buf) + "밀리그램";
}

void writeProduct(Out& o, Rng& rng, World& w, GenDrug& d, bool inj) {
  const auto& forms = doseForms();
  const DoseForm* f;
  // Redraws while the form does not suit the route, but keeps a mismatch 3 times in 100. An
  // injectable drug can therefore hold an oral product and the reverse, which is why the fields
  // below test f->injection and not inj.
  do f = &rng.pick(forms);
  while (inj != f->injection && rng.chance(0.97));
  double mg = strengthMg(rng);
  GenProduct p;
  std::string stem = brandStem(rng);
  p.name = stem + f->word + mgText(mg) + "(" + d.ingredient.ko + ")";
  // The display name carries whole milligrams: 2.5 becomes 2, and anything below 1 is raised to 1
  // so that it never reads 0mg. The full name keeps the exact strength.
  p.display = stem + f->word + " " + std::to_string(static_cast<int>(mg < 1 ? 1 : mg)) + "mg";
  p.maker = rng.pick(makers());
  p.form = f->word;
  p.seq = newSeq(rng, w);
  p.insured = rng.chance(0.8);
  o.w.StartObject();
  o.kv("name", p.name);
  if (rng.chance(0.955)) o.kv("display", p.display);
  o.kv("maker", p.maker);
  if (rng.chance(0.999)) o.kv("form", f->desc);
  o.kv("item_seq", p.seq);
  o.kv("spclty", rng.chance(0.75) ? "전문의약품" : "일반의약품");
  if (rng.chance(0.999)) o.kvBool("insured", p.insured);
  o.kvBool("in_stock", false);
  if (f->liquid) {
    // For an oral liquid the strength is the content of 5 mL, so 250 mg gives 50 mg/mL; an
    // injection divides by a drawn volume instead.
    o.kv("mg_per_ml", f->injection ? mg / rng.range(1, 10) : mg / 5);
    if (rng.chance(0.15)) o.kv("salt_mg_per_ml", mg / 4);
  } else {
    o.kvNull("mg_per_ml");
  }
  // The form word is tested first, so these four forms get a strength per gram whatever their
  // flags say; unit_mg is left for the other solid forms.
  if (f->word == "과립" || f->word == "산" || f->word == "크림" || f->word == "건조시럽") o.kv("mg_per_g", mg);
  else if (!f->liquid && !f->injection) o.kv("unit_mg", mg);
  if (rng.chance(0.0013)) o.kv("units_per_ml", 100);
  if (rng.chance(0.0024)) o.kv("conc_note", "허가 자료의 농도를 mg/mL로 보정");
  if (rng.chance(0.3)) o.kv("main_ingr", d.ingredient.ko);
  if (rng.chance(0.014)) o.kv("note", paragraph(rng, 1));
  if (f->injection) {
    if (f->liquid) {
      o.key("ampules"), o.w.StartArray(), o.w.StartObject();
      o.kv("ml", rng.range(1, 20));
      o.kv("unit", rng.chance(0.6) ? "앰플" : "바이알");
      o.w.EndObject(), o.w.EndArray();
    } else {
      o.key("per_container"), o.w.StartObject(), o.kv("mg", mg), o.kv("unit", "바이알"), o.w.EndObject();
    }
  }
  if (rng.chance(0.0002)) o.kvBool("whole_only", true);
  o.kvBool("verify", rng.chance(0.1));
  if (rng.chance(0.2)) o.kv("source", "label");
  else o.kvNull("source");
  if (rng.chance(0.044)) o.kv("dict_entry", d.ingredient.id);
  o.w.EndObject();
  // Moved only now, because the fields were still needed for writing. A combination's family later
  // takes seq and display from this list.
  d.products.push_back(std::move(p));
}

// Writes one regimen with a single way of stating the dose, picked by the if chain, between keys
// that are shared by all of them. Adult or child is drawn first, as it limits which branches can
// be reached.
void writeRegimen(Out& o, Rng& rng, World& w, GenDrug& d, int k, bool combo, bool inj) {
  bool adult = rng.chance(0.55);
  // The first regimen has no number and later ones add k, as in "adult" and "child2", so ids stay
  // unique within a drug.
  std::string id = (adult ? "adult" : "child") + (k ? std::to_string(k) : std::string());
  d.regimens.push_back(id);
  o.w.StartObject();
  o.kv("id", id);
  o.kv("label", std::string(adult ? "성인 " : "소아 ") + rng.pick(conditions()));
  o.kv("basis", rng.chance(0.67) ? "label" : "guideline");
  if (rng.chance(0.135)) o.kv("intl", kIntl[rng.next() % std::size(kIntl)]);
  if (rng.chance(0.95)) o.kv("note", paragraph(rng, 1));
  if (rng.chance(0.38)) o.kv("source", rng.pick(w.sourceIds));
  if (adult) o.kvBool("adult", true);
  if (rng.chance(0.07)) o.kvBool("prn", true);
  // Age limits go to child regimens only. The lower one is at most 72 months, so it stays below
  // the upper 143, the last month before the age of 12.
  if (!adult && rng.chance(0.8)) o.kv("min_age_months", rng.range(0, 72));
  if (!adult && rng.chance(0.6)) o.kv("max_age_months", 143);
  if (rng.chance(0.04)) o.kv("min_kg", rng.range(10, 40));
  double mg = strengthMg(rng);
  // One draw splits the cases, apart from combinations that take amount bands: 20% fixed and 5%
  // age bands. Adults then get a flat dose for the remaining 75%; children get 30% flat, 30% per
  // kg and 15% per kg and day.
  double r = rng.unit();
  if (combo && rng.chance(0.5)) {
    o.kv("family", "f1");
    o.key("amount_bands"), o.w.StartArray();
    // Each band starts 24 months after the one before, at 0, 24 and 48, with labels for 0, 2 and 4
    // years and base amounts of 1, 2 and 3.
    for (int b = 0, lo = 0, nb = rng.range(1, 3); b < nb; ++b, lo += 24) {
      o.w.StartObject();
      o.kv("label", std::to_string(lo / 12) + "세 이상");
      o.kv("min_months", lo);
      o.kvRange("amount", b + 1, b + 1 + (rng.chance(0.3) ? 1 : 0));
      o.kv("unit", rng.chance(0.5) ? "정" : "mL");
      o.kvRange("times_per_day", 2, 3);
      o.w.EndObject();
    }
    o.w.EndArray();
  } else if (r < 0.2) {
    o.key("fixed"), o.w.StartObject(), o.kv("amount", std::to_string(rng.range(1, 3)) + "회 도포"), o.w.EndObject();
  } else if (r < 0.25) {
    o.key("age_bands"), o.w.StartArray();
    // The bands meet without a gap: 24 to 59, 60 to 95, then from 96 with a null maximum. The dose
    // grows by quarters of mg, so 100 gives 25, 50 and 75.
    for (int b = 0; b < 3; ++b) {
      o.w.StartObject();
      o.kv("label", std::to_string(2 + b * 3) + "~" + std::to_string(4 + b * 3) + "세");
      o.kv("min_months", 24 + b * 36);
      if (b < 2) o.kv("max_months", 59 + b * 36);
      else o.kvNull("max_months");
      o.kv("mg_per_dose", mg * (b + 1) / 4);
      o.w.EndObject();
    }
    o.w.EndArray();
    o.kvRange("times_per_day", 3, 4);
  } else if (adult || r < 0.55) {
    if (rng.chance(0.3)) o.kvRange("mg_per_dose", mg, mg * 2);
    else o.kv("mg_per_dose", mg);
  } else if (r < 0.85) {
    double perKg = rng.pick(std::vector<double>{0.01, 0.1, 0.15, 0.5, 1, 5, 10, 15, 20});
    if (rng.chance(0.4)) o.kvRange("mg_per_kg_dose", perKg, perKg * 1.5);
    else o.kv("mg_per_kg_dose", perKg);
    // The cap follows the drawn strength, not the dose per kg: 250 gives 500 mg.
    if (rng.chance(0.5)) o.kv("max_mg_per_dose", mg * 2);
  } else {
    o.kvRange("mg_per_kg_day", 20, 40);
    if (rng.chance(0.3)) o.kv("max_mg_per_kg_day", 60);
  }
  if (rng.chance(0.68)) o.kvRange("times_per_day", rng.range(1, 3), rng.range(3, 4));
  else if (rng.chance(0.25)) o.kvRange("interval_h", 4, 6), o.kv("max_times_per_day", 5);
  if (rng.chance(0.2)) o.kv("max_mg_per_day", mg * 8);
  if (rng.chance(0.31)) o.kvRange("duration_days", rng.range(3, 5), rng.range(5, 10));
  if (rng.chance(0.1)) o.kv("timing", kTimings[rng.next() % std::size(kTimings)]);
  if (rng.chance(0.12)) {
    o.key("product_prefer"), o.w.StartObject();
    o.kv("name_re", inj ? "주" : "정|캡슐");
    if (combo) o.kv("ratio", "7:1");
    o.w.EndObject();
  }
  if (rng.chance(0.03)) {
    o.key("titration"), o.w.StartArray();
    // Two steps: mg for 7 days, then double that for 14 days.
    for (int s = 1; s <= 2; ++s) {
      o.w.StartObject(), o.kv("mg_per_dose", mg * s), o.kv("times_per_day", 2), o.kv("days", 7 * s), o.w.EndObject();
    }
    o.w.EndArray();
  }
  o.w.EndObject();
}

}  // namespace

size_t writeDrugs(Rng& rng, World& w, const std::string& dir) {
  // The 307 drugs with regimens share the 794. The 15 zeros join after the shuffle, or they would
  // scatter over the list; they also bring it back to 322 entries, so nReg[i] exists for every
  // drug.
  std::vector<int> nReg = spread(rng, kDrugs - kNoRegimen, kRegimens, 1, 0.3);
  std::vector<int> nProd = spread(rng, kDrugs, kProducts, 1, 0.9);
  shuffle(rng, nReg);
  shuffle(rng, nProd);
  nReg.insert(nReg.begin(), kNoRegimen, 0);  // the first injectables have no regimen
  std::set<std::string> ids;
  Out o;
  o.w.StartObject();
  o.kv("_schema", "drugs (synthetic)");
  o.kv("_updated", "2026-11-30");
  o.key("drugs"), o.w.StartArray();
  for (int i = 0; i < kDrugs; ++i) {
    bool inj = i < kInj, combo = !inj && i < kInj + kCombo;
    GenDrug d;
    // Draws a whole new ingredient until the id is unused, since insert reports false for a
    // duplicate. The prefix is part of the id, so an injectable and an ordinary drug may share an
    // ingredient.
    do {
      d.ingredient = makeIngredient(rng);
      if (combo) {
        Ingredient b = makeIngredient(rng);
        d.ingredient = {d.ingredient.en + "/" + b.en, d.ingredient.ko + "/" + b.ko, d.ingredient.id + "_" + b.id};
      }
      d.id = (inj ? "inj_" : combo ? "combo_" : "") + d.ingredient.id;
    } while (!ids.insert(d.id).second);
    d.name_ko = d.ingredient.ko;
    d.name_en = d.ingredient.en;
    o.w.StartObject();
    o.kv("id", d.id);
    o.kv("name_ko", d.name_ko);
    o.kv("name_en", d.name_en);
    std::vector<std::string> aliases = {d.name_ko, d.name_en};
    for (int a = rng.range(1, 6); a > 0; --a) aliases.push_back(brandStem(rng));
    o.kvList("aliases", aliases);
    // The last drug has no class key, so the file also holds a record without one.
    if (i != kDrugs - 1) o.kv("class", rng.pick(drugClasses()));
    o.kv("route", inj ? (rng.chance(0.5) ? "IV" : "IV/IM") : rng.chance(0.9) ? "PO" : "국소");
    o.key("regimens"), o.w.StartArray();
    for (int k = 0; k < nReg[i]; ++k) writeRegimen(o, rng, w, d, k, combo, inj);
    o.w.EndArray();
    o.key("products"), o.w.StartArray();
    for (int k = 0; k < nProd[i]; ++k) writeProduct(o, rng, w, d, inj);
    o.w.EndArray();
    o.kvList("cautions", {paragraph(rng, 1), paragraph(rng, 1)});
    o.kvList("contraindications", {paragraph(rng, 1)});
    o.kvList("sources", someSources(rng, w, 1, 5));
    writeReview(o, rng, 0.75);
    // The key can hold a number or null; for drug 0 it is left out altogether when the draw fails.
    if (rng.chance(0.33)) o.kv("min_age_months", rng.range(0, 144));
    else if (i != 0) o.kvNull("min_age_months");
    if (rng.chance(0.13)) {
      o.key("age_limit"), o.w.StartObject();
      o.kv("min_months", 24), o.kv("rule", rng.chance(0.6) ? "금기" : "안전성 미확립");
      o.kv("quote", "2세 미만의 영아에는 투여하지 말 것"), o.kv("url", "https://nedrug.mfds.go.kr/");
      o.w.EndObject();
    }
    if (rng.chance(0.03)) {
      o.key("age_contra"), o.w.StartArray(), o.w.StartObject();
      o.kv("below_months", 6), o.kv("text", "6개월 미만 금기"), o.w.EndObject(), o.w.EndArray();
    }
    if (inj && rng.chance(0.27)) o.kv("high_alert", kHighAlert[rng.next() % std::size(kHighAlert)]);
    if (inj && rng.chance(0.32)) {
      o.kvList("infusion_units", {kRates[rng.next() % std::size(kRates)], kRates[rng.next() % std::size(kRates)]});
      // amount, total_ml and text state the same concentration, 1 mg in 1 mL, and have to change
      // together.
      o.key("infusion_default"), o.w.StartObject();
      o.kv("amount", 1), o.kv("unit", "mg"), o.kv("total_ml", 1), o.kvBool("neat", false), o.kv("text", "1 mg/mL");
      o.w.EndObject();
    }
    if (combo) {
      o.kv("kind", "combo");
      o.key("families"), o.w.StartArray(), o.w.StartObject();
      // The id must match the family that writeRegimen names beside its amount bands.
      o.kv("id", "f1"), o.kv("label", "정"), o.kv("form", "정"), o.kv("unit", "정");
      std::vector<std::string> seqs, names;
      // Runs after the product loop because it reads what writeProduct collected. At least one
      // product is required, as front() on an empty list is undefined.
      for (auto& p : d.products) seqs.push_back(p.seq), names.push_back(p.display);
      o.kvList("item_seqs", seqs), o.kvList("names", names);
      o.kv("label_from", seqs.front()), o.kvNull("label_source");
      o.w.EndObject(), o.w.EndArray();
    }
    o.w.EndObject();
    // Last use of d, so it can be moved; World keeps the drugs in file order.
    w.drugs.push_back(std::move(d));
  }
  o.w.EndArray();
  o.w.EndObject();
  return o.save(dir + "/drugs.json");
}

}  // namespace tivra::gen
