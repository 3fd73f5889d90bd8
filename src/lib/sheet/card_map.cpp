// The classic-row map, the stored sheet product choices and legacyPrep.
#include "lib/sheet/card_map.h"

#include <algorithm>

#include "lib/calc/patient.h"
#include "lib/data/json.h"

namespace tivra {

namespace {
const char* kSame = "same drug, route and patient group as the sheet row";
}

// Keys have the form v2Key builds, kind:id:label, and are looked up by exact match. Changing a
// space or bracket in a classic label without changing it here makes legacyPrep return nothing for
// that row.
const std::map<std::string, V2MapEntry> V2_MAP = {
    {"card:cardiac_arrest:소아 에피네프린 IV/IO (심정지)", {"A1-01", {}, kSame}},
    {"peds:resus:에피네프린 IV/IO (심정지)", {"A1-01", {}, kSame}},
    {"card:tachy_svt:아데노신 소아 1차", {"A2-01", {}, kSame}},
    {"card:tachy_svt:아데노신 소아 2차", {"A2-02", {}, kSame}},
    {"peds:resus:아데노신 1차 (SVT)", {"A2-01", {}, kSame}},
    {"peds:resus:아데노신 2차", {"A2-02", {}, kSame}},
    {"peds:resus:아트로핀 (서맥)", {"A2-06", {}, kSame}},
    {"card:anaphylaxis:에피네프린 IM", {"A6-01", {}, kSame}},
    {"card:seizure:로라제팜 IV", {"A4-04", {}, kSame}},
    {"card:seizure:미다졸람 IM", {"A4-02", {}, kSame}},
    {"card:seizure:미다졸람 IV/IO", {"A4-03", {}, kSame}},
    {"card:seizure:포스페니토인 IV", {"A4-08", {}, kSame}},
    {"card:neonatal_resus:에피네프린 IV · 제대정맥(UVC) · IO", {"D1-10", {}, kSame}},
    {"card:neonatal_resus:에피네프린 기관내 (정맥로 없을 때)", {"D1-11", {}, kSame}},
    {"card:hypoglycemia:D10W (소아)", {"A5-01", {}, kSame}},
    {"card:hyperkalemia:칼슘글루콘산 10% (소아)", {"A8-01", {}, kSame}},
    {"card:hyperkalemia:인슐린 RI (소아)", {"A8-03", {}, kSame}},
    {"card:hyperkalemia:덱스트로스 (소아)", {"A8-03-dex", {}, kSame}},
    {"card:shock:소아 볼루스", {"A7-01", {}, kSame}},
    {"card:peds_septic_shock_1h:균형 정질액 볼루스 (기본)", {"A7-01", {}, kSame}},
    {"card:sedation:케타민 IV", {"A11-06", {}, kSame}},
    {"card:rsi:석시닐콜린 (성인)", {"E1-34", {}, kSame}},
    {"card:rsi:케타민 유도", {"E1-30", {}, kSame}},
    {"card:rsi:에토미데이트 유도", {"E1-31", {}, kSame}},
    {"card:rsi:프로포폴 유도 (55세 미만)", {"E1-32", {}, kSame}},
    {"card:rsi:로쿠로늄 RSI", {"E1-33", {}, kSame}},
    {"card:rsi:석시닐콜린 (소아)", {"A3-08", {{"A3-08-ge10", 120}}, "from ten years the adult-sized dose row"}},
    {"card:poisoning:아트로핀 유기인계 (소아)", {"A9-06", {}, kSame}},
    {"card:poisoning:프랄리독심 (소아)", {"A9-07", {}, kSame}},
    {"card:poisoning:플루마제닐 (소아)", {"A9-03", {}, kSame}},
};

std::string v2Key(const std::string& kind, const std::string& id, const std::string& label) {
  return kind + ":" + id + ":" + label;
}

// Sorting a copy makes the key independent of the listed order: products b, a and a, b both give
// "p:a|b". Rows with the same products can thus share one stored choice.
std::string v2ProdKey(const Row& row) {
  std::vector<std::string> ids = row.products;
  std::sort(ids.begin(), ids.end());
  std::string key = "p:";
  for (size_t i = 0; i < ids.size(); ++i) key += (i ? "|" : "") + ids[i];
  return key;
}

V2Picks readV2Picks(const std::optional<std::string>& stored) {
  V2Picks out;
  if (!stored || stored->empty()) return out;
  rapidjson::Document doc;
  if (!json::parse(*stored, doc) || !doc.IsObject()) return out;
  // Members whose value is not a string are passed over, and the rest of the choices are kept.
  for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
    if (it->value.IsString()) out[it->name.GetString()] = it->value.GetString();
  return out;
}

// Goes from the classic key to a sheet row, switches to an age variant if one applies, picks the
// product and has buildPrepLine make the line. An unmapped key, or a row that is absent, null or
// not shown, gives none.
std::optional<PrepLine> legacyPrep(const std::string& key, const LegacyPatient& patient, const RowMap& rows,
                                   const ProductMap& products, const V2Picks& picks) {
  auto entry = V2_MAP.find(key);
  if (entry == V2_MAP.end()) return std::nullopt;
  std::string rowId = entry->second.row;
  for (const auto& [alt, geMonths] : entry->second.byAge) {
    // A known age decides alone. Without it, the weight is compared with the weight estimated for
    // the threshold age. For the 120-month step, a child of 96 months keeps A3-08 however heavy,
    // while a child of unknown age moves to A3-08-ge10 on reaching the estimated weight.
    bool reaches = patient.ageMonths ? *patient.ageMonths >= geMonths
                                     : patient.weightKg && estimateWeightKg(geMonths) &&
                                           *patient.weightKg >= *estimateWeightKg(geMonths);
    if (reaches) {
      rowId = alt;
      // The first threshold reached wins, so an entry with several steps would need the highest
      // age first.
      break;
    }
  }
  auto it = rows.find(rowId);
  if (it == rows.end() || !it->second || !it->second->shown()) return std::nullopt;
  const Row& row = *it->second;
  PrepOptions opts;
  // A choice stored for this very row comes before one stored for its set of products.
  if (auto p = picks.find(row.id); p != picks.end()) opts.productId = p->second;
  else if (auto g = picks.find(v2ProdKey(row)); g != picks.end()) opts.productId = g->second;
  PrepPatient p;
  p.weightKg = patient.weightKg;
  // prepSteps compares a line's weightSource with this exact text to label the weight as
  // estimated, so the two must change together.
  p.weightSource = patient.estimated ? "추정" : "실측";
  p.ageMonths = patient.ageMonths;
  p.heightCm = patient.heightCm;
  p.sex = patient.sex;
  return buildPrepLine(row, p, products, opts);
}

}  // namespace tivra
