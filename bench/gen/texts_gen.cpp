// The late and label files at the shipped scale: dict.json (4,104 entries, 22,050 product rows, about
// 24 MB), brands_extra.json (10,515 old brand names) and labels.json (286 drugs, 9,758 products, about
// 31 MB), with texts kept once in a store keyed by the first ten hex digits of their MD5.
#include <map>
#include <set>
#include <unordered_map>

#include "md5.h"
#include "world.h"

namespace tivra::gen {
namespace {

// Builds three large synthetic JSON files from the drugs of a World that was filled beforehand.
// Long texts are generated as JSON strings and put in a TextStore, and the records hold only the
// keys it returns. Records are collected in a writer of their own and spliced into the final
// document as raw JSON, because the store is complete only once the last record is made. The
// choices draw from the one Rng passed in, so adding or moving a draw changes the values after it.
constexpr int kEntries = 4104, kRows = 22050, kSameAsDrug = 23, kSee = 86, kOldNames = 10515, kOldDrug = 2932;
constexpr int kLabelDrugs = 286, kLabelProducts = 9758;

const char* kSpecial[] = {"renal", "hepatic", "elderly", "child", "lactation"};
const char* kHeads[] = {"1. 다음 환자에는 투여하지 말 것", "2. 다음 환자에는 신중히 투여할 것", "3. 이상반응",
                        "4. 일반적 주의", "5. 상호작용", "6. 임부 및 수유부에 대한 투여", "7. 소아에 대한 투여",
                        "8. 고령자에 대한 투여", "9. 과량투여시의 처치", "10. 적용상의 주의"};

// Texts stored once, in the order first added.
class TextStore {
 public:
  // Returns the key whether or not the text was new. emplace fails on a key already seen, so a
  // repeated text is stored once, and the first text stays if two share a key.
  std::string add(const std::string& text) {
    std::string key = textKey(text);
    if (seen_.emplace(key, texts_.size()).second) texts_.emplace_back(key, text);
    return key;
  }
  // Adds a member to the object currently open in o, so it must be called between that object's
  // start and end.
  void write(Out& o) const {
    o.key("texts"), o.w.StartObject();
    for (auto& [k, t] : texts_) o.kv(k.c_str(), t);
    o.w.EndObject();
  }
  size_t size() const { return texts_.size(); }

 private:
  std::unordered_map<std::string, size_t> seen_;
  std::vector<std::pair<std::string, std::string>> texts_;
};

// Compact JSON of a block list: an optional heading, paragraphs, sometimes a (ragged) dose table.
std::string blockText(Rng& rng, int paragraphs, int sentencesEach, bool table) {
  Out o;
  o.w.StartArray();
  if (rng.chance(0.5)) {
    o.w.StartObject(), o.kv("t", "h"), o.kv("text", kHeads[rng.next() % std::size(kHeads)]), o.w.EndObject();
  }
  for (int i = 0; i < paragraphs; ++i) {
    // The count runs from 1 to 2n-1 and so centres on n: for sentencesEach 4 it is 1 to 7.
    std::string text = paragraph(rng, rng.range(1, sentencesEach * 2 - 1));
    if (rng.chance(0.05)) text = "<sup>주1)</sup> " + text + " &lt;성인&gt;";
    o.w.StartObject(), o.kv("t", "p"), o.kv("text", text), o.w.EndObject();
  }
  if (table) {
    o.w.StartObject(), o.kv("t", "table"), o.key("rows"), o.w.StartArray();
    o.w.StartArray(), o.str("연령"), o.str("체중"), o.str("1회 용량"), o.w.EndArray();
    const char* ages[] = {"2~3세", "4~6세", "7~8세", "9~10세", "11세"};
    const char* kgs[] = {"12~15kg", "16~21kg", "22~26kg", "27~31kg", "32~43kg"};
    for (int r = 0; r < 5; ++r) {
      // Doses climb by 80 from 160mg to 480mg. The first four rows get an empty fourth cell, while
      // the heading row and the last row have three cells.
      o.w.StartArray(), o.str(ages[r]), o.str(kgs[r]), o.str(std::to_string(160 + r * 80) + "mg");
      if (r != 4) o.str("");  // ragged rows occur in the real tables
      o.w.EndArray();
    }
    o.w.EndArray(), o.w.EndObject();
  }
  o.w.EndArray();
  return o.text();
}

// Maps tags to block lists, keeping each tag with a chance of 0.6. If all five are skipped the
// result is an empty object, not an empty string.
std::string specialText(Rng& rng) {
  Out o;
  o.w.StartObject();
  for (const char* tag : kSpecial) {
    if (!rng.chance(0.6)) continue;
    o.key(tag);
    std::string inner = blockText(rng, rng.range(1, 3), 4, false);
    // inner is already finished JSON, so it goes in raw; written as a string it would be quoted
    // and escaped.
    o.w.RawValue(inner.c_str(), inner.size(), rapidjson::kArrayType);
  }
  o.w.EndObject();
  return o.text();
}

std::string formWord(Rng& rng) {
  static const std::vector<std::string> w = {"정", "캡슐", "주", "액", "시럽", "점안액", "크림", "과립", "산", ""};
  return rng.pick(w);
}

// Lowercases ASCII letters, keeps digits and turns each run of other bytes into one underscore,
// dropping a leading run: "Abc + Def" gives abc_def. The cut to 48 comes last, so it can leave an
// underscore at the end.
std::string idOf(const std::string& en) {
  std::string id;
  for (char c : en) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) id += c;
    else if (!id.empty() && id.back() != '_') id += '_';
  }
  return id.substr(0, 48);
}

}  // namespace

// Both files are written here because the old names in the second point at entry ids made for the
// first. The result is the two sizes added up.
size_t writeDict(Rng& rng, const World& w, const std::string& dir) {
  std::vector<int> nRows = spread(rng, kEntries, kRows, 1, 0.7);
  // The index i also decides which entries reuse a drug or get a "see" link, so the counts are
  // shuffled to keep their order from lining up with those groups.
  shuffle(rng, nRows);
  std::vector<const GenDrug*> plain;
  for (auto& d : w.drugs)
    if (d.id == d.ingredient.id) plain.push_back(&d);
  TextStore store;
  std::set<std::string> ids;
  std::vector<std::string> entryIds;
  uint64_t seq = 500000;
  Out entries;
  entries.w.StartArray();
  for (int i = 0; i < kEntries; ++i) {
    Ingredient ing;
    // The first 23 entries take over the ingredient of a world drug. If plain holds fewer, the
    // remaining ones fall through to invented ingredients.
    if (i < kSameAsDrug && i < static_cast<int>(plain.size())) {
      ing = plain[i]->ingredient;
    } else {
      ing = makeIngredient(rng);
      // One draw splits the rest: 35% become salts, 15% combinations of two ingredients, 3% get a
      // long name and 47% stay as made.
      double r = rng.unit();
      if (r < 0.35) ing = saltOf(rng, ing);
      else if (r < 0.5) {
        Ingredient b = makeIngredient(rng);
        ing = {ing.en + " + " + b.en, ing.ko + "·" + b.ko, ing.id + "_" + b.id};
      } else if (r < 0.53) {
        ing.ko += "(유전자재조합) 인플루엔자 분할백신 프리필드시린지 4가";  // long names occur (vaccines)
      }
    }
    std::string id = idOf(ing.en);
    // insert fails on an id already taken, so repeats become id_2, id_3 and so on. The suffix is
    // added after the cut in idOf, so such an id can be longer than 48.
    for (int k = 2; !ids.insert(id).second; ++k) id = idOf(ing.en) + "_" + std::to_string(k);
    entryIds.push_back(id);
    std::vector<std::string> seqs;
    for (int k = 0; k < nRows[i]; ++k) {
      char buf[16];
      // The tail is the counter modulo 100000, so it starts at 00001 and stays unique for up to
      // 100,000 rows, whatever year is drawn. Nine digits fit in buf.
      std::snprintf(buf, sizeof buf, "%04d%05llu", rng.range(1965, 2025), static_cast<unsigned long long>(++seq % 100000));
      seqs.push_back(buf);
    }
    auto& o = entries;
    o.w.StartObject();
    o.kv("id", id), o.kv("ko", ing.ko), o.kv("en", ing.en);
    o.kv("atc", rng.chance(0.04) ? std::string() : "N02BE" + std::to_string(rng.range(10, 99)));
    o.kv("cls", rng.pick(drugClasses()));
    o.kv("spclty", rng.chance(0.7) ? "전문의약품" : rng.chance(0.5) ? "일반의약품" : "전문·일반");
    o.kv("n", nRows[i]);
    // Each further text set has a chance of 0.17, so about 3% of entries with enough rows reach
    // three. The cap at nRows[i] keeps seqs[t] below in range; the first set needs at least one
    // row.
    int sets = 1;
    while (sets < 17 && sets < nRows[i] && rng.chance(0.17)) ++sets;
    o.key("texts"), o.w.StartArray();
    for (int t = 0; t < sets; ++t) {
      o.w.StartObject();
      o.kv("from", seqs[t]);
      o.kv("ee", store.add(blockText(rng, rng.range(1, 3), 2, false)));
      o.kv("ud", store.add(blockText(rng, rng.range(4, 11), 4, rng.chance(0.1))));
      if (rng.chance(0.7)) o.kv("sp", store.add(specialText(rng)));
      else o.kvNull("sp");
      o.w.EndObject();
    }
    o.w.EndArray();
    o.key("products"), o.w.StartArray();
    std::string stem = brandStem(rng);
    for (int k = 0; k < nRows[i]; ++k) {
      o.w.StartArray();
      o.str(seqs[k]);
      // Rows 0, 3, 6 and so on share the entry's stem and the others draw a new one, so an entry
      // mixes one recurring brand with many single ones.
      o.str((k % 3 ? brandStem(rng) : stem) + formWord(rng) + std::to_string(rng.range(1, 50) * 10) + "밀리그램(" + ing.ko + ")");
      o.str(rng.pick(makers()));
      o.w.Int(rng.range(0, 3));
      o.str(formWord(rng));
      // Index into this entry's "texts" array, from 0 to sets - 1; about one row in a thousand
      // gets -1, which matches no set.
      o.w.Int(rng.chance(0.001) ? -1 : static_cast<int>(rng.next() % sets));
      o.w.EndArray();
    }
    o.w.EndArray();
    // Entries 23 to 108 link to a random world drug, starting right after those that reuse a
    // drug's ingredient.
    if (i >= kSameAsDrug && i < kSameAsDrug + kSee) o.kv("see", rng.pick(w.drugs).id);
    o.w.EndObject();
  }
  entries.w.EndArray();

  Out o;
  o.w.StartObject();
  o.kv("_source", "synthetic dictionary for benchmarks");
  o.kv("_fetched", "2026-11-30"), o.kv("_list_date", "2026-11-28");
  o.key("stats"), o.w.StartObject(), o.kv("entries", kEntries), o.kv("products", kRows);
  // This count stands ahead of the entries in the file but is known only after they are all built,
  // which is why they have a separate writer.
  o.kv("texts", static_cast<int>(store.size())), o.w.EndObject();
  o.key("entries");
  std::string list = entries.text();
  o.w.RawValue(list.c_str(), list.size(), rapidjson::kArrayType);
  store.write(o);
  o.w.EndObject();
  size_t bytes = o.save(dir + "/dict.json");

  Out b;
  b.w.StartObject();
  b.kv("_source", "synthetic old brand names"), b.kv("_built", "2026-11-30"), b.kv("hira_date", "2026-11-01");
  b.key("stats"), b.w.StartObject(), b.kv("old_names", kOldNames), b.w.EndObject();
  b.key("entries"), b.w.StartArray(), b.w.EndArray();
  b.key("old_names"), b.w.StartArray();
  for (int i = 0; i < kOldNames; ++i) {
    std::string stem = brandStem(rng);
    // The first 2,932 names point at a drug of the world and the other 7,583 at a dictionary
    // entry. The prefix of "target" tells the two apart.
    bool toDrug = i < kOldDrug;
    const GenDrug& d = rng.pick(w.drugs);
    b.w.StartObject();
    b.kv("name", stem + "정" + std::to_string(rng.range(1, 50) * 10) + "밀리그램");
    b.kv("stem", stem);
    b.kv("ko", toDrug ? d.ingredient.en : std::string());
    char code[16];
    std::snprintf(code, sizeof code, "%06d%cTB", rng.range(100000, 999999), static_cast<char>('A' + rng.range(0, 25)));
    b.kv("code", code);
    // An empty date marks a name that was not cancelled, about one in ten; the others fall on 1
    // January of 2010 to 2025.
    b.kv("cancelled", rng.chance(0.1) ? std::string() : "20" + std::to_string(rng.range(10, 25)) + "0101");
    b.kv("target", toDrug ? "drug:" + d.id : "dict:" + entryIds[rng.next() % entryIds.size()]);
    b.w.EndObject();
  }
  b.w.EndArray();
  b.w.EndObject();
  return bytes + b.save(dir + "/brands_extra.json");
}

size_t writeLabels(Rng& rng, const World& w, const std::string& dir) {
  TextStore store;
  Out drugs;
  drugs.w.StartObject();
  int left = kLabelProducts;
  for (int i = 0; i < kLabelDrugs; ++i) {
    // The last two drugs, 284 and 285, get keys that are not world ids, though they still borrow
    // the name and products of d.
    bool known = i < kLabelDrugs - 2;
    const GenDrug& d = w.drugs[std::min<size_t>(i, w.drugs.size() - 1)];
    int remainingDrugs = kLabelDrugs - i;
    // Holds back one product for each drug still to come: the first may take at most 9758 - 285 =
    // 9473. The last drug takes what is left, so the total comes out exactly, and a drug without
    // products still gets one row.
    int n = std::min<int>(d.products.size(), left - (remainingDrugs - 1));
    if (i == kLabelDrugs - 1) n = left;
    n = std::max(1, n);
    left -= n;
    std::string key = known ? d.id : "unknown_" + std::to_string(i);
    drugs.key(key.c_str()), drugs.w.StartObject();
    drugs.kv("name_ko", d.name_ko), drugs.kv("count", n);
    drugs.key("products"), drugs.w.StartArray();
    std::string ee = store.add(blockText(rng, rng.range(1, 4), 3, false));
    std::string nb = store.add(blockText(rng, rng.range(62, 134), 5, rng.chance(0.3)));
    // Code and "ud" key of the latest representative row, carried over to the rows that follow it.
    std::string repSeq, repUd;
    for (int k = 0; k < n; ++k) {
      const GenProduct* p = k < static_cast<int>(d.products.size()) ? &d.products[k] : nullptr;
      std::string seq = p ? p->seq : "2026" + std::to_string(10000 + k);
      // Row 0 must be representative, or the rows after it would have nothing to refer back to.
      bool rep = k == 0 || rng.chance(0.25);
      drugs.w.StartObject();
      drugs.kv("item_seq", seq);
      drugs.kv("name", p ? p->name : d.name_ko + "정");
      drugs.kv("permit_date", "20100315"), drugs.kv("change_date", "20250101");
      drugs.kv("ee", ee);
      // A representative row gets its own "ud" text and the drug's shared "nb". The other rows
      // repeat the last "ud" key, name the row it came from and carry no "nb".
      if (rep) {
        repSeq = seq;
        repUd = store.add(blockText(rng, rng.range(11, 27), 4, rng.chance(0.4)));
        drugs.kv("ud", repUd);
        drugs.kv("nb", nb);
      } else {
        drugs.kv("ud", repUd);
        drugs.kv("ud_from", repSeq);
        drugs.kvBool("list_only", true);
      }
      drugs.w.EndObject();
    }
    drugs.w.EndArray();
    drugs.w.EndObject();
  }
  drugs.w.EndObject();
  Out o;
  o.w.StartObject();
  o.kv("_source", "synthetic label texts for benchmarks"), o.kv("_fetched", "2026-11-30");
  // The texts come before the drugs in the file, yet the store was filled while building the
  // drugs, so they had to be finished first.
  store.write(o);
  o.key("drugs");
  std::string d = drugs.text();
  o.w.RawValue(d.c_str(), d.size(), rapidjson::kObjectType);
  o.w.EndObject();
  return o.save(dir + "/labels.json");
}

}  // namespace tivra::gen
