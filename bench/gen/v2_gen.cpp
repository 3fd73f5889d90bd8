// The situation-sheet bundle at the shipped scale (v2.json): 6 packs with 232 rows of every line
// kind in the shipped proportions (19 pending and hidden), 67 sheet products and the growth table.
#include <cmath>

#include "world.h"

namespace tivra::gen {
namespace {

// Writes one JSON bundle of dosing sheets: packs of rows, the products they use and a growth
// table. The products are drawn first, because each row picks one and refers to it by id, though
// they are written after the packs. A shuffled list of kinds then decides which members each row
// gets, and the picked product's concentration scales its doses and limits. Sizes and array
// lengths are repeated as plain numbers in the code, so a list and the number that goes with it
// must change together.
struct GenSheetProduct {
  std::string id, generic, concUnit;
  double conc, ampMl;
};

const char* kSituations[] = {"arrest", "defib", "cardioversion", "rsi", "airway", "seizure", "hypoglycemia",
                             "anaphylaxis", "shock", "sepsis", "tachy", "brady", "pressors", "hyperk",
                             "electrolytes", "hypona", "hypok", "tox", "tbi", "sedation", "analgesia", "vomit",
                             "equip", "vitals", "burn", "trauma", "neonate"};

// The dose unit is the part of the concentration unit before the slash. Plain mg/mL has no case of
// its own and reaches the default, as would any unit not listed.
std::string doseUnitFor(const std::string& concUnit) {
  if (concUnit == "mcg/mL") return "mcg";
  if (concUnit == "단위/mL") return "단위";
  if (concUnit == "mEq/mL") return "mEq";
  if (concUnit == "mg PE/mL") return "mg PE";
  return "mg";
}

// Writes one mix as a named member of the object open in o, so it cannot be used for the elements
// of an array.
void writeMix(Out& o, const char* key, const std::string& id, double perKg, const char* unit, double total) {
  o.key(key), o.w.StartObject();
  o.kv("id", id), o.kv("label", id + " 혼합"), o.kv("perKgAmount", perKg), o.kv("amountUnit", unit);
  o.kv("totalMl", total), o.kv("diluent", "NS");
  o.w.EndObject();
}

}  // namespace

size_t writeV2(Rng& rng, const World& w, const std::string& dir) {
  // Products: a concentration per generic; most in mg/mL, some in mcg, units, mEq and mg PE.
  std::vector<GenSheetProduct> products;
  // Repeating mg/mL sets the weights: it is drawn half the time and each of the other four one
  // time in eight.
  const char* units[] = {"mg/mL", "mg/mL", "mg/mL", "mg/mL", "mcg/mL", "단위/mL", "mEq/mL", "mg PE/mL"};
  const double concs[] = {0.1, 0.4, 0.5, 1, 2, 5, 10, 20, 40, 50, 100};
  const double amps[] = {0, 1, 2, 3, 5, 10, 20};
  for (int i = 0; i < 67; ++i) {
    GenSheetProduct p;
    p.id = "sp" + std::to_string(i + 1);
    // Halving i gives neighbouring products the same drug, as with 0 and 1, so 67 products cover
    // 34 drugs. The modulo wraps round if the world has fewer.
    p.generic = w.drugs[static_cast<size_t>(i / 2) % w.drugs.size()].name_ko;
    p.concUnit = units[rng.next() % 8];
    p.conc = concs[rng.next() % 11];
    p.ampMl = amps[rng.next() % 7];
    products.push_back(p);
  }
  // Rows by kind in the shipped proportions, spread over the packs in their shipped sizes.
  std::vector<std::string> kinds;
  // The counts below add up to 232, the same as packSizes. The two sums must stay equal, since the
  // row loop reads kinds[k] without a bounds check.
  auto add = [&](const char* k, int n) { kinds.insert(kinds.end(), static_cast<size_t>(n), k); };
  add("push", 98), add("bolusOver", 24), add("im", 10), add("in", 4), add("infusion", 18), add("fluid", 12);
  add("energy", 2), add("equip", 23), add("info", 36), add("vital", 5);
  shuffle(rng, kinds);
  const char* packIds[] = {"a-peds", "b-pressors", "c-equip-vitals", "d-neonate", "e-adult", "e2-rsi-weight"};
  const int packSizes[] = {102, 10, 33, 2, 77, 8};
  const char* formulas[] = {"ettCuffed", "ettUncuffed", "ettDepthOral", "ettDepthAge", "nasalDepth"};
  const char* rateUnits[] = {"mcg/kg/min", "mcg/min", "mcg/kg/h", "mg/kg/h", "단위/kg/h", "단위/min", "mU/kg/min"};

  Out o;
  o.w.StartObject();
  o.kv("_about", "synthetic sheet set at the shipped scale");
  o.key("packs"), o.w.StartArray();
  // Runs on across the packs and is never reset, so each entry of kinds is used once.
  size_t k = 0;
  int pending = 0;
  for (int p = 0; p < 6; ++p) {
    o.w.StartObject();
    o.kv("pack", packIds[p]), o.kv("title", packIds[p]), o.kv("generatedAt", "2026-12-01");
    o.key("rows"), o.w.StartArray();
    for (int r = 0; r < packSizes[p]; ++r, ++k) {
      const std::string& kind = kinds[k];
      const GenSheetProduct& p0 = products[rng.next() % products.size()];
      o.w.StartObject();
      o.kv("id", std::string(packIds[p]) + "-" + std::to_string(r + 1));
      o.kv("situation", kSituations[rng.next() % 27]);
      o.kv("item", p0.generic + " " + kind);
      std::vector<std::string> ids;
      // Kinds that give a drug; only these list products and take their unit from the product's
      // concentration.
      bool dosed = kind == "push" || kind == "bolusOver" || kind == "im" || kind == "in" || kind == "infusion";
      if (dosed) {
        ids.push_back(p0.id);
        // Up to two more products may join, each with a chance of 0.2. They must share the
        // concentration unit of p0, because the rule states a single dose unit for the whole list.
        int extra = rng.range(0, 2);
        for (auto& q : products)
          if (extra > 0 && q.id != p0.id && q.concUnit == p0.concUnit && rng.chance(0.2)) ids.push_back(q.id), --extra;
      }
      o.key("rule"), o.w.StartObject();
      o.kv("kind", kind);
      o.kv("route", kind == "im" ? "IM" : kind == "in" ? "IN" : "IV");
      std::string unit = kind == "fluid" ? "mL" : kind == "energy" ? "J" : dosed ? doseUnitFor(p0.concUnit) : "";
      o.kv("unit", unit);
      // Between 1% and 40% of the concentration, rounded to hundredths: 5 with a draw of 10 gives
      // 0.5. A small product such as 0.1 × 4 rounds to 0, and the 0.01 used below keeps the dose
      // above zero.
      double perKg = std::round(p0.conc * rng.range(1, 40)) / 100;
      // Fluids get 10 or 20 per kg; the other dosed kinds get a per-kg dose or, in about 15% of
      // rows, a fixed one. Infusions get neither, as their rates go in the "infusion" object.
      if (kind == "fluid") o.kv("perKg", rng.chance(0.5) ? 10.0 : 20.0);
      else if (dosed && kind != "infusion" && rng.chance(0.85)) o.kv("perKg", perKg > 0 ? perKg : 0.01);
      else if (dosed && kind != "infusion") o.kv("fixed", p0.conc * rng.range(1, 4));
      o.w.EndObject();
      o.kvList("products", ids);
      // The two limits are drawn separately, so either can be the larger. Both are at least twice
      // the concentration, which keeps them above the "min" of one tenth.
      if (dosed && rng.chance(0.6)) o.kv("max", p0.conc * rng.range(2, 20));
      if (dosed && rng.chance(0.5)) o.kv("adultMax", p0.conc * rng.range(2, 20));
      if (dosed && rng.chance(0.1)) o.kv("min", p0.conc / 10);
      if (kind == "im" && rng.chance(0.5)) {
        o.key("maxByAge"), o.w.StartArray(), o.w.StartObject();
        // At 0.3 times the concentration this stays below the row's general "max", which is at
        // least 2 times.
        o.kv("belowMonths", 144), o.kv("max", p0.conc * 0.3), o.w.EndObject(), o.w.EndArray();
      }
      // These two blocks do not depend on the kind, so rows without a dose can have them too.
      if (rng.chance(0.05)) o.kv("ageBlock", 3);
      if (rng.chance(0.05)) o.kvBool("neonateBlock", true);
      if ((kind == "push" || kind == "bolusOver") && rng.chance(0.3)) {
        o.key("dilution"), o.w.StartObject();
        bool amp = rng.chance(0.6);
        // The target is a tenfold dilution: a 10 mg/mL product goes to 1 mg/mL. A portion is given
        // only in "amp" mode.
        o.kv("mode", amp ? "amp" : "dose"), o.kv("diluent", "NS"), o.kv("toConc", p0.conc / 10);
        if (amp && rng.chance(0.3)) o.kv("portionMl", 1);
        if (rng.chance(0.3)) o.kvBool("productIndependent", true);
        o.w.EndObject();
      }
      if (kind == "bolusOver") {
        o.kv("overMin", rng.range(5, 30));
        if (rng.chance(0.5)) o.kv("maxRatePerMin", p0.conc * rng.range(1, 5));
      }
      if (kind == "push" && rng.chance(0.05)) {
        o.key("obeseWeight"), o.w.StartArray(), o.w.StartObject();
        o.key("bmi"), o.w.StartObject(), o.kv("ge", 40), o.w.EndObject(), o.kv("use", "adjbw");
        o.w.EndObject(), o.w.EndArray();
      }
      if (kind == "infusion") {
        const char* ru = rateUnits[rng.next() % 7];
        o.key("infusion"), o.w.StartObject();
        // The start lies between 0.05 and 1.0 and the "max" below between 1.0 and 3.0, so the
        // start never exceeds it.
        o.kv("unit", ru), o.kv("start", 0.05 * rng.range(1, 20));
        o.kvRange("range", 0.05, 0.05 * rng.range(2, 40));
        o.kv("max", 0.05 * rng.range(20, 60));
        const char* amountUnit = p0.concUnit == "mcg/mL" ? "mcg" : p0.concUnit == "단위/mL" ? "단위" : "mg";
        writeMix(o, "mix", "m1", p0.conc * 0.03, amountUnit, 50);
        // The second mix has twice the amount per kg in the same 50 mL, so it is twice as strong.
        // It is written out by hand because array elements have no key.
        o.key("altMixes"), o.w.StartArray(), o.w.StartObject();
        o.kv("id", "m2"), o.kv("label", "m2"), o.kv("perKgAmount", p0.conc * 0.06), o.kv("amountUnit", amountUnit);
        o.kv("totalMl", 50), o.kv("diluent", "NS"), o.w.EndObject(), o.w.EndArray();
        o.w.EndObject();
      }
      if (kind == "energy") {
        o.key("energy"), o.w.StartObject();
        o.key("perKgByShock"), o.w.StartArray(), o.num(2), o.num(4), o.num(4), o.w.EndArray();
        o.kv("maxPerKg", 10), o.kv("adultJ", 200), o.w.EndObject();
      }
      if (kind == "equip") {
        o.key("equip"), o.w.StartObject();
        // Shape 0 names a formula; 1 and 2 give bands by weight or by age.
        int shape = rng.range(0, 2);
        if (shape == 0) {
          o.kv("basis", "formula"), o.kv("formula", formulas[rng.next() % 5]);
        } else {
          o.kv("basis", shape == 1 ? "weight" : "age");
          o.key("bands"), o.w.StartArray();
          for (int b = 0; b < 4; ++b) {
            // Each band starts where the one before ends: 0 to 15, 15 to 30, 30 to 45 and 45 to
            // 60.
            o.w.StartObject(), o.kv("lo", b * 15), o.kv("hi", (b + 1) * 15), o.kv("text", "크기 " + std::to_string(b + 1));
            o.w.EndObject();
          }
          o.w.EndArray();
        }
        o.w.EndObject();
      }
      // k counts over all packs, so no two rows share a text.
      if (kind == "info" || kind == "vital" || kind == "equip") o.kv("text", "설명 " + std::to_string(k));
      // Both members take the same id, cycling through the sources by row; the world needs at
      // least one, or the modulo would divide by zero.
      o.kv("sourceUrl", "https://example.org/" + w.sourceIds[k % w.sourceIds.size()]);
      o.kv("sNo", w.sourceIds[k % w.sourceIds.size()]);
      // The count is tested first, so no more than 19 rows become pending. At 9% of 232 rows about
      // 21 would be expected without the cap.
      bool pend = pending < 19 && rng.chance(0.09);
      pending += pend;
      o.kv("status", pend ? "pending" : "reviewed");
      if (pend) o.kvBool("hidden", true);
      o.w.EndObject();
    }
    o.w.EndArray();
    o.w.EndObject();
  }
  o.w.EndArray();
  o.key("products"), o.w.StartArray();
  for (auto& p : products) {
    o.w.StartObject();
    o.kv("id", p.id), o.kv("name", p.generic + " " + std::to_string(p.conc)), o.kv("generic", p.generic);
    o.kv("conc", p.conc), o.kv("concUnit", p.concUnit), o.kv("ampMl", p.ampMl), o.kv("kr", "확인");
    o.w.EndObject();
  }
  o.w.EndArray();
  o.key("growth"), o.w.StartObject(), o.key("wfa"), o.w.StartObject();
  // The curve does not use the sex, so both tables hold the same numbers.
  for (const char* sex : {"M", "F"}) {
    o.key(sex), o.w.StartArray();
    for (int m = 0; m < 228; ++m) {
      // Rises from 3.3 at month 0 towards 70, flattening with age: month 110 gives about 45.5.
      double p50 = 3.3 + 66.7 * (1 - std::exp(-m / 110.0));
      // The columns are the month, then 0.75, 1 and 1.3 times p50, rounded to tenths. The factors
      // carry an extra ten for the rounding: month 0 gives 2.5, 3.3 and 4.3.
      o.w.StartArray(), o.num(m), o.num(std::round(p50 * 7.5) / 10), o.num(std::round(p50 * 10) / 10);
      o.num(std::round(p50 * 13) / 10), o.w.EndArray();
    }
    o.w.EndArray();
  }
  o.w.EndObject(), o.w.EndObject();
  o.w.EndObject();
  return o.save(dir + "/v2.json");
}

}  // namespace tivra::gen
