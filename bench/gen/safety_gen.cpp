// The safety files at the shipped scale: dur.json (933 ingredients, 748 texts, tags on 18,054
// products, 663 pairs over 206 ingredients), recall.json (466 records of 420 products),
// lactation.json (258 drugs) and kr_supply.json (7 items).
#include <string>
#include <vector>

#include "world.h"

namespace tivra::gen {
namespace {

// Runs parallel to kBits: tag t belongs to bit kBits[t], so both must keep the same order and
// length.
const char* const kTags[] = {"임부금기", "연령금기", "노인주의", "용량주의", "서방형 분할주의"};
// 16 and 64 are missing because they have no tag text; writeDur sets them separately and they show
// up only in the mask.
const int kBits[] = {1, 2, 4, 8, 32};

// Pads to six digits: 7 gives "D000007". The number must not have more than six digits, because
// the pad length is unsigned and would wrap.
std::string code(int i) {
  std::string n = std::to_string(i);
  return "D" + std::string(6 - n.size(), '0') + n;
}

// Every product code of the world, then made-up codes until n (products of the agency not in the data).
std::vector<std::string> productCodes(const World& w, size_t n) {
  // World codes come first and in a fixed order, so a shorter list is the beginning of a longer
  // one: the 420 recalled products are also the first 420 in dur.json.
  std::vector<std::string> out;
  for (auto& d : w.drugs)
    for (auto& p : d.products) out.push_back(p.seq);
  // Made-up codes have nine digits and start with 9, the first being "910000000", so they cannot
  // equal a code from newSeq, which starts with 1 or 2.
  for (size_t i = 0; out.size() < n; ++i) out.push_back("9" + std::to_string(10000000 + i));
  if (out.size() > n) out.resize(n);
  return out;
}

// The sections refer to each other: itext holds positions in txt, while pair, item, drug and dict
// hold codes that are keys of ingr. Changing the size of ingr or txt means changing the ranges
// used further down.
size_t writeDur(Rng& rng, const World& w, const std::string& dir) {
  Out o;
  o.w.StartObject();
  o.kv("_source", "식약처 DUR 품목정보 형식의 합성 자료 (벤치마크용)");
  o.kv("_fetched", "2026-11-30");
  o.key("ingr");
  o.w.StartObject();
  for (int i = 1; i <= 933; ++i) {
    o.key(code(i).c_str());
    o.w.StartObject();
    o.kv("ko", "성분" + std::to_string(i));
    o.kv("en", "Ingredient " + std::to_string(i));
    o.w.EndObject();
  }
  o.w.EndObject();
  o.key("txt");
  o.w.StartArray();
  for (int i = 0; i < 748; ++i) {
    static const char* const ages[] = {"12세 미만의 소아", "18세 이하", "6개월 미만 영아", "2세 미만", "65세 이상 고령자"};
    // Every seventh text is a bare age phrase: i = 7 gives ages[2], "6개월 미만 영아". The others
    // contain a line break, which the JSON writer escapes.
    o.str(i % 7 == 0 ? std::string(ages[i % 5]) : "식약처 DUR 안내 문장 " + std::to_string(i) + " — 투여 시 주의\n해당 제품군");
  }
  o.w.EndArray();
  std::vector<std::string> codes = productCodes(w, 18054);
  // Drawn once and used for both itext and mask, so the tags of a product agree with its bits.
  std::vector<int> masks(codes.size());
  for (auto& m : masks) {
    m = 0;
    for (int b : kBits)
      if (rng.chance(0.22)) m |= b;
    if (rng.chance(0.1)) m |= 16;
    if (rng.chance(0.15)) m |= 64;
    // A product without a bit gets 8, so no mask is 0. This happens for about 22% of them (0.78^5
    // * 0.9 * 0.85).
    if (!m) m = 8;
  }
  o.key("itext");
  o.w.StartObject();
  // Only the first 15,386 products get an entry here, and an entry is an empty object when the
  // mask holds nothing but 16 or 64.
  for (size_t i = 0; i < codes.size() && i < 15386; ++i) {
    o.key(codes[i].c_str());
    o.w.StartObject();
    for (size_t t = 0; t < 5; ++t) {
      // A mask of 33 (1 + 32) writes the first and the last tag and skips the three between.
      if (!(masks[i] & kBits[t])) continue;
      o.key(kTags[t]);
      o.w.StartArray();
      int n = rng.range(1, 2);
      // The upper bound is the last position in the 748 texts.
      for (int k = 0; k < n; ++k) o.w.Int(rng.range(0, 747));
      o.w.EndArray();
    }
    o.w.EndObject();
  }
  o.w.EndObject();
  o.key("pair");
  o.w.StartObject();
  int pairs = 0;
  for (int i = 1; i <= 206; ++i) {
    o.key(code(i).c_str());
    o.w.StartArray();
    // 45 * 4 + 161 * 3 = 663, so the counts alone reach the total and the test on pairs is only an
    // upper limit.
    int n = i <= 45 ? 4 : 3;
    for (int k = 0; k < n && pairs < 663; ++k, ++pairs) {
      o.w.StartArray();
      // The partner stays within 1 to 206, so it is itself a key of this section: i = 1 with k = 1
      // gives 1 + 20, "D000021".
      o.str(code(1 + static_cast<int>((i * 7 + k * 13) % 206)));
      // Only a fourth pair has an empty text, so it occurs once for each of the first 45
      // ingredients.
      o.str(k % 4 == 3 ? "" : "병용 시 이상반응 위험 증가 " + std::to_string(k));
      o.w.EndArray();
    }
    o.w.EndArray();
  }
  o.w.EndObject();
  o.key("item");
  o.w.StartObject();
  for (size_t i = 0; i < codes.size() && i < 17490; ++i) {
    o.key(codes[i].c_str());
    o.w.StartArray();
    // Cycles through the ingredients: product 0 gets "D000001" and so does product 933.
    o.str(code(1 + static_cast<int>(i % 933)));
    o.w.EndArray();
  }
  o.w.EndObject();
  o.key("mask");
  o.w.StartObject();
  for (size_t i = 0; i < codes.size(); ++i) {
    o.key(codes[i].c_str());
    o.w.Int(masks[i]);
  }
  o.w.EndObject();
  o.key("drug");
  o.w.StartObject();
  for (size_t i = 0; i < w.drugs.size() && i < 179; ++i) {
    o.key(w.drugs[i].id.c_str());
    o.w.StartArray();
    o.str(code(1 + static_cast<int>(i * 5 % 933)));
    // Every ninth drug lists two neighbouring codes: i = 9 gives "D000046" and "D000047".
    if (i % 9 == 0) o.str(code(1 + static_cast<int>((i * 5 + 1) % 933)));
    o.w.EndArray();
  }
  o.w.EndObject();
  o.key("dict");
  o.w.StartObject();
  for (int i = 0; i < 1313; ++i) {
    o.key(("gen_dict_" + std::to_string(i)).c_str());
    o.w.StartArray();
    o.str(code(1 + i % 933));
    o.w.EndArray();
  }
  o.w.EndObject();
  o.w.EndObject();
  return o.save(dir + "/dur.json");
}

size_t writeRecall(Rng& rng, const World& w, const std::string& dir) {
  std::vector<std::string> codes = productCodes(w, 420);
  Out o;
  o.w.StartObject();
  o.kv("_source", "식약처 회수 · 판매중지 형식의 합성 자료 (벤치마크용)");
  o.kv("_fetched", "2026-11-30");
  o.key("item");
  o.w.StartObject();
  int records = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    o.key(codes[i].c_str());
    o.w.StartArray();
    // 46 products with two records and 374 with one make 466.
    int n = i < 46 ? 2 : 1;
    for (int k = 0; k < n; ++k, ++records) {
      o.w.StartArray();
      // The month is 01 to 09 and the day 10 to 19, so the eight digits always form a valid date.
      // A second record falls in 2024, after the one from 2025.
      o.str(std::to_string(2025 - k) + "0" + std::to_string(rng.range(1, 9)) + "1" + std::to_string(rng.range(0, 9)));
      o.str("품질 부적합 (합성 사유 " + std::to_string(records) + ")");
      // records runs on across products, so every twelfth record of the whole file is "Y", 39 in
      // all.
      o.str(records % 12 == 0 ? "Y" : "N");
      o.w.EndArray();
    }
    o.w.EndArray();
  }
  o.w.EndObject();
  o.w.EndObject();
  return o.save(dir + "/recall.json");
}

size_t writeLactation(Rng& rng, const World& w, const std::string& dir) {
  static const char* const sentences[] = {"수유부에는 투여하지 않는다.", "수유부에는 신중히 투여한다.", "모유로 이행된다.",
                                          "임부, 수유부는 의사와 상의할 것.", "수유를 중단한다."};
  Out o;
  o.w.StartObject();
  o.kv("_source", "허가사항 수유 문장 형식의 합성 자료 (벤치마크용)");
  o.kv("_fetched", "2026-11-30");
  o.kv("_note", "합성");
  o.key("drugs");
  o.w.StartObject();
  for (size_t i = 0; i < w.drugs.size() && i < 258; ++i) {
    const GenDrug& d = w.drugs[i];
    o.key(d.id.c_str());
    o.w.StartObject();
    // Marks an entry without a source: null, an empty name and no sentences. It also guards the
    // front() calls, which are undefined on an empty product list.
    bool none = i % 12 == 0 || d.products.empty();
    if (none) o.kvNull("from");
    else o.kv("from", d.products.front().seq);
    o.kv("name", none ? std::string() : d.products.front().name);
    o.key("sentences");
    o.w.StartArray();
    if (!none)
      for (int k = rng.range(1, 4); k > 0; --k) o.str(sentences[rng.range(0, 4)]);
    o.w.EndArray();
    o.w.EndObject();
  }
  o.w.EndObject();
  o.w.EndObject();
  return o.save(dir + "/lactation.json");
}

// Takes no generator, so its content is the same for every seed.
size_t writeKrSupply(const std::string& dir) {
  struct Item {
    const char *ingredient, *match, *status;
  };
  const Item items[] = {{"글루카곤", "글루카곤", "licensed"},       {"날록손", "날록손", "licensed"},
                        {"아트로핀", "아트로핀", "licensed"},       {"단트롤렌", "단트롤렌", "licensed"},
                        {"피소스티그민", "피소스티그민", "unlicensed"}, {"포메피졸", "포메피졸", "unlicensed"},
                        {"하이드록소코발라민", "하이드록소코발라민", "unknown"}};
  Out o;
  o.w.StartObject();
  o.kv("_note", "합성");
  o.kv("_updated", "2026-11-30");
  o.key("items");
  o.w.StartArray();
  for (auto& it : items) {
    o.w.StartObject();
    o.kv("ingredient", it.ingredient);
    o.kvList("match", {it.match});
    o.kv("status", it.status);
    // Wrapping one side in std::string compares the characters; two const char pointers would
    // compare addresses.
    if (std::string(it.status) != "licensed") o.kv("route", "한국희귀·필수의약품센터 문의");
    o.kv("source", "합성");
    o.w.EndObject();
  }
  o.w.EndArray();
  o.w.EndObject();
  return o.save(dir + "/kr_supply.json");
}

}  // namespace

// Only reads the World, so the drugs and their products must be complete before the call. It
// returns the bytes of all four files; a failed save throws, so no partial sum comes back.
size_t writeSafety(Rng& rng, const World& w, const std::string& dir) {
  return writeDur(rng, w, dir) + writeRecall(rng, w, dir) + writeLactation(rng, w, dir) + writeKrSupply(dir);
}

}  // namespace tivra::gen
