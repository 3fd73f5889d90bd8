// sources.json, sets.json, cards.json and supplies.json at the shipped scale: 3,729 sources (ids up to
// S3741), 114 sets with 423 items and 173 flags, 201 cards with 226 weight rows, 3 supplies.
#include <set>

#include "world.h"

namespace tivra::gen {
namespace {

// kSourceIds is the size of the id range and kSources the number of records, so 3741 - 3729 = 12
// ids stay unused. kItems must not fall below kSets, because writeSets gives each set at least one
// item.
constexpr int kSourceIds = 3741, kSources = 3729, kSets = 114, kItems = 423, kFlags = 173, kCards = 201,
              kRows = 226;

// The conditions come both with and without spaces around the operator, so a reader of the flags
// meets both spellings.
const char* kWhen[] = {"age_months<3",  "age_months<6",     "age_months < 12", "age_months>=144", "age_months>143",
                       "age_months<24", "age_months >= 24", "age_months<36",   "age_months<=2",   "age_months>=60",
                       "age_months<72", "age_months<1",     "age_months>=216", "age_months<144",  "weight_kg<40",
                       "always"};
// "mg" fills three of the ten places and is drawn three times as often as any other unit.
// "mcg/min" also opens the way to the infusion object in writeCards.
const char* kUnits[] = {"mg", "mg", "mg", "mcg", "mL", "U", "mEq", "g", "mcg/min", "mg/h"};

}  // namespace

// Builds a nine-digit code from a year and a running number: year 2015 with the counter moving to
// 42 gives "201500042". The counter lives in the World, so codes keep advancing across callers.
std::string newSeq(Rng& rng, World& w) {
  char buf[16];
  // The modulo holds the running part at five digits. After 100,000 codes it starts over, and from
  // then on only the year can tell two codes apart.
  std::snprintf(buf, sizeof buf, "%04d%05llu", rng.range(1965, 2025), static_cast<unsigned long long>(++w.nextSeq % 100000));
  return buf;
}

// Needs writeSources to have run first, since pick takes a remainder by the list size and cannot
// work on an empty list. Ids are drawn with replacement, so a result may name the same source
// twice.
std::vector<std::string> someSources(Rng& rng, const World& w, int lo, int hi) {
  std::vector<std::string> out;
  for (int n = rng.range(lo, hi); n > 0; --n) out.push_back(rng.pick(w.sourceIds));
  return out;
}

// Adds a "review" member to the object that is open in the writer, so the caller must be inside
// one. A share of 0 always gives "draft", because chance(0) cannot succeed.
void writeReview(Out& o, Rng& rng, double reviewedShare) {
  o.key("review"), o.w.StartObject();
  o.kv("status", rng.chance(reviewedShare) ? "reviewed" : "draft");
  o.kvNull("reviewer");
  char date[16];
  // Days stop at 28, so the date is valid in every month.
  std::snprintf(date, sizeof date, "2026-%02d-%02d", rng.range(1, 11), rng.range(1, 28));
  o.kv("date", date);
  o.kv("note", "");
  o.w.EndObject();
}

// Fills w.sourceIds as it writes, which is why it must run before the writers that cite sources.
size_t writeSources(Rng& rng, World& w, const std::string& dir) {
  // A set ignores repeated draws, so the loop below runs until there are 12 distinct gaps. The
  // range starts at 2, so S1 is always present.
  std::set<int> skipped;
  while (static_cast<int>(skipped.size()) < kSourceIds - kSources) skipped.insert(rng.range(2, kSourceIds));
  const auto& words = englishWords();
  Out o;
  o.w.StartArray();
  for (int i = 1; i <= kSourceIds; ++i) {
    if (skipped.count(i)) continue;
    std::string id = "S" + std::to_string(i);
    // Only ids that get a record are stored, so later references cannot point at a gap.
    w.sourceIds.push_back(id);
    o.w.StartObject();
    o.kv("id", id);
    std::string title;
    if (rng.chance(0.3)) {
      title = "의약품안전나라 — " + makeIngredient(rng).ko + " 제제 허가사항";
    } else {
      title = "Kim " + std::string(1, static_cast<char>('A' + rng.range(0, 25))) + " et al.";
      for (int k = rng.range(5, 12); k > 0; --k) title += " " + rng.pick(words);
      title += ". J Emerg Med " + std::to_string(rng.range(1995, 2025)) + ";" + std::to_string(rng.range(1, 80));
    }
    o.kv("title", title);
    // About one source in seven has an empty url. The explicit std::string() gives both arms of
    // the conditional the same type.
    o.kv("url", rng.chance(0.145) ? std::string() : "https://doi.org/10." + std::to_string(rng.range(1000, 9999)) + "/" +
                                                          std::to_string(rng.next() % 100000000));
    o.kv("status", "checked");
    o.kvList("used_for", {"drug" + std::to_string(rng.range(1, 300))});
    // These optional members are left out altogether when the chance fails, not written as null.
    if (rng.chance(0.53)) o.kv("checked", "2026-10-01");
    if (rng.chance(0.28)) o.kv("quote", paragraph(rng, 1));
    if (rng.chance(0.012)) o.kv("date", "2020-01-01");
    o.w.EndObject();
  }
  o.w.EndArray();
  return o.save(dir + "/sources.json");
}

// Needs w.sourceIds and at least one drug with a regimen; without one, dosed would be empty and
// the remainder below undefined. It also fills w.setIds.
size_t writeSets(Rng& rng, World& w, const std::string& dir) {
  // Each set gets one item and the other 309 are spread, while flags start from 0, so a set may
  // have none. At skew 0.2 the last set still has about 0.39 of the first one's weight.
  std::vector<int> nItems = spread(rng, kSets, kItems, 1, 0.2), nFlags = spread(rng, kSets, kFlags, 0, 0.2);
  // All ids exist before the first set is written, so a flag can link to a later set. They run
  // from pc_1 to pc_109, then from set_110 to set_114.
  for (int i = 0; i < kSets; ++i) w.setIds.push_back((i < 109 ? "pc_" : "set_") + std::to_string(i + 1));
  // Holds pointers into w.drugs, so that vector must not grow while they are in use.
  std::vector<const GenDrug*> dosed;
  for (auto& d : w.drugs)
    if (!d.regimens.empty()) dosed.push_back(&d);
  Out o;
  o.w.StartObject();
  o.kv("_schema", "sets (synthetic)"), o.kv("_updated", "2026-11-30");
  o.key("sets"), o.w.StartArray();
  for (int i = 0; i < kSets; ++i) {
    const std::string& cond = rng.pick(conditions());
    // One draw decides both the name prefix and the population member, so they agree: 0.3 gives
    // "소아" and "child", 0.9 gives no prefix and "all", and from 0.95 on the member is missing.
    double pop = rng.unit();
    o.w.StartObject();
    o.kv("id", w.setIds[i]);
    o.kv("name", std::string(pop < 0.5 ? "소아 " : pop < 0.85 ? "성인 " : "") + cond + " " + std::to_string(i + 1));
    o.kvList("aliases", {cond, brandStem(rng)});
    o.kv("summary", paragraph(rng, 1));
    if (i < 109) o.kv("category", rng.pick(std::vector<std::string>{"감염", "호흡기", "소화기", "피부", "통증", "신경"}));
    if (pop < 0.95) o.kv("population", pop < 0.5 ? "child" : pop < 0.85 ? "adult" : "all");
    if (i % 8 == 0) o.kvBool("chronic", true);
    o.key("items"), o.w.StartArray();
    for (int k = 0; k < nItems[i]; ++k) {
      const GenDrug* d = dosed[rng.next() % dosed.size()];
      o.w.StartObject();
      // The regimen comes from the chosen drug's own list, so the pair always matches.
      o.kv("drug", d->id), o.kv("regimen", rng.pick(d->regimens));
      o.kv("label", rng.chance(0.3) ? "필요시" : "1차");
      if (rng.chance(0.2)) o.kv("choice", "a");
      if (rng.chance(0.05)) o.kvBool("alt", true);
      if (rng.chance(0.1)) o.kvBool("addon", true);
      if (rng.chance(0.1)) o.kv("pop", rng.chance(0.5) ? "child" : "adult");
      o.w.EndObject();
    }
    o.w.EndArray();
    o.key("flags"), o.w.StartArray();
    for (int k = 0; k < nFlags[i]; ++k) {
      o.w.StartObject();
      o.kv("when", kWhen[rng.next() % std::size(kWhen)]);
      o.kv("text", paragraph(rng, 1));
      if (rng.chance(0.15)) o.kvBool("stop", true);
      if (rng.chance(0.1)) o.kv("link", rng.pick(w.setIds));
      o.w.EndObject();
    }
    o.w.EndArray();
    o.kvList("notes", {paragraph(rng, 1)});
    o.kvList("red_flags", {paragraph(rng, 1)});
    o.kvList("followup", {});
    // Tied to the index rather than to chance, so these rare members occur with every seed.
    if (i < 3) o.kvList("combo", {rng.pick(dosed)->id, rng.pick(dosed)->id});
    if (i < 2) o.kv("rx_join", "또는");
    o.kvList("sources", someSources(rng, w, 1, 4));
    writeReview(o, rng, 0.93);
    o.w.EndObject();
  }
  o.w.EndArray();
  o.w.EndObject();
  return o.save(dir + "/sets.json");
}

// Reads w.drugs and w.sourceIds, so both must be filled. Unlike writeSets, it accepts drugs
// without a regimen.
size_t writeCards(Rng& rng, World& w, const std::string& dir) {
  std::vector<int> nRows = spread(rng, kCards, kRows, 0, 1.1);
  // spread favours low indexes, strongly so at skew 1.1; without the shuffle the cards with many
  // rows would gather at the start.
  shuffle(rng, nRows);
  Out o;
  o.w.StartObject();
  o.kv("_schema", "cards (synthetic)"), o.kv("_updated", "2026-11-30");
  o.key("cards"), o.w.StartArray();
  // These count over the whole file, not per card, and cap the rare row shapes at 6, 3 and 4.
  int minmax = 0, bands = 0, infusion = 0;
  for (int i = 0; i < kCards; ++i) {
    // The first 190 cards are numbered 1 to 190. The last eleven get a number with a letter: i =
    // 190 gives "3a" and i = 191 gives "4b".
    std::string number = i < 190 ? std::to_string(i + 1) : std::to_string(i - 187) + "ab"[i % 2];
    const std::string& title = rng.pick(emergencies());
    o.w.StartObject();
    o.kv("id", "c" + std::to_string(i + 1));
    o.kv("number", number);
    o.kv("title", title + (i >= static_cast<int>(emergencies().size()) ? " " + std::to_string(i) : ""));
    o.kvList("aliases", {title, brandStem(rng)});
    if (rng.chance(0.72)) o.kv("population", rng.chance(0.5) ? "adult" : "child");
    o.kvList("primary", {paragraph(rng, 1), paragraph(rng, 1)});
    o.kv("why", paragraph(rng, 1));
    o.kvList("alternatives", {paragraph(rng, 1)});
    o.kvList("pediatric", {});
    o.kvList("cautions", {paragraph(rng, 1)});
    if (rng.chance(0.15)) o.kv("dilution", "1 앰플 + N/S 9 mL");
    else o.kvNull("dilution");
    o.key("weight_doses"), o.w.StartArray();
    for (int k = 0; k < nRows[i]; ++k) {
      const GenDrug& d = rng.pick(w.drugs);
      std::string unit = kUnits[rng.next() % std::size(kUnits)];
      o.w.StartObject();
      o.kv("label", std::string(rng.chance(0.4) ? "소아 " : "") + d.name_ko);
      // Once the cap is reached, the short circuit also skips the draw, so changing the cap shifts
      // all later random values.
      if (minmax < 6 && rng.chance(0.1)) {
        ++minmax;
        o.key("per_kg"), o.w.StartObject(), o.kv("min", 0.05), o.kv("max", 0.5), o.w.EndObject();
      } else {
        // Equal bounds make kvRange write a plain number, otherwise an array. With the object
        // above, per_kg has three forms: 0.1, [0.1, 0.2] and a min/max object.
        o.kvRange("per_kg", 0.1, rng.chance(0.2) ? 0.2 : 0.1);
      }
      o.kv("unit", unit);
      if (rng.chance(0.26)) o.kv("max", 10);
      if (rng.chance(0.12)) o.kv("conc_mg_per_ml", 1);
      else o.kvNull("conc_mg_per_ml");
      if (bands < 3 && rng.chance(0.05)) {
        ++bands;
        o.key("bands"), o.w.StartArray();
        // The first band ends at 40 kg, where the second begins; the second has no max_kg and so
        // is open upwards.
        o.w.StartObject(), o.kv("dose", 5), o.kv("min_kg", 13), o.kv("max_kg", 40), o.w.EndObject();
        o.w.StartObject(), o.kv("dose", 10), o.kv("min_kg", 40), o.w.EndObject();
        o.w.EndArray();
      }
      if (rng.chance(0.35)) o.kv("drug", d.id);
      if (rng.chance(0.06)) o.kvBool("hero", true);
      if (rng.chance(0.02)) o.kv("route", "IV");
      if (infusion < 4 && unit == "mcg/min") {
        ++infusion;
        o.key("infusion"), o.w.StartObject(), o.kv("diluent", "5% 포도당"), o.kv("diluent_ml", 250), o.kv("drug_mg", 4);
        o.w.EndObject();
      }
      if (rng.chance(0.9)) o.kv("note", paragraph(rng, 1));
      if (rng.chance(0.09)) o.kv("source", rng.pick(w.sourceIds));
      o.w.EndObject();
    }
    o.w.EndArray();
    o.kvList("sources", someSources(rng, w, 1, 4));
    writeReview(o, rng, 0.13);
    // True for i = 1, 51, 101 and 151, so four cards carry it.
    if (i % 50 == 1) o.kvBool("hero_branch", true);
    o.w.EndObject();
  }
  o.w.EndArray();
  o.w.EndObject();
  return o.save(dir + "/cards.json");
}

// The three items are fixed; only the aliases, descriptions, sources and review date depend on the
// generator.
size_t writeSupplies(Rng& rng, World& w, const std::string& dir) {
  Out o;
  o.w.StartObject();
  o.kv("_schema", "supplies_v1"), o.kv("_generated", "2026-11-30");
  writeReview(o, rng, 0);
  o.kvList("sources", someSources(rng, w, 1, 2));
  o.key("items"), o.w.StartArray();
  const char* names[][3] = {{"foley", "폴리 카테터", "비뇨기"}, {"ett", "기관내관", "기도"}, {"io", "골내주사 바늘", "혈관 접근"}};
  for (auto& n : names) {
    o.w.StartObject();
    o.kv("id", n[0]), o.kv("name", n[1]), o.kv("group", n[2]);
    o.kvList("aliases", {n[0], brandStem(rng)});
    o.kv("desc", paragraph(rng, 2)), o.kv("sizes", "성인 14~16 Fr");
    o.w.EndObject();
  }
  o.w.EndArray();
  o.w.EndObject();
  return o.save(dir + "/supplies.json");
}

}  // namespace tivra::gen
