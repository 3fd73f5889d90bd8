// Recall records and their demotion (see recall.h).
#include "lib/dur/recall.h"

#include "lib/data/json.h"

namespace tivra {

std::optional<RecallFile> readRecallFile(std::string_view text) {
  rapidjson::Document doc;
  if (!json::parse(text, doc) || !doc.IsObject()) return std::nullopt;
  RecallFile f;
  f.fetched = json::str(doc, "_fetched").value_or("");
  if (auto v = json::get(doc, "item"); v && v->IsObject())
    for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) {
      if (!m->value.IsArray()) continue;
      std::vector<RecallRecord> recs;
      for (auto& r : m->value.GetArray()) {
        // A record is [date, reason] with an optional third value, where just the text "Y" means
        // forced. An unfit record is skipped alone; the product's other records stay, in file
        // order.
        if (!r.IsArray() || r.Size() < 2 || !r[0].IsString() || !r[1].IsString()) continue;
        bool forced = r.Size() > 2 && r[2].IsString() && std::string_view(r[2].GetString(), r[2].GetStringLength()) == "Y";
        recs.push_back({std::string(r[0].GetString(), r[0].GetStringLength()),
                        std::string(r[1].GetString(), r[1].GetStringLength()), forced});
      }
      // A code left without records gets no entry, so that having an entry means having at least
      // one recall.
      if (!recs.empty()) f.item[std::string(m->name.GetString(), m->name.GetStringLength())] = std::move(recs);
    }
  return f;
}

// The shared empty list lets the answer be a reference in every case. A found list belongs to
// `recall` and must not be used after it is gone.
const std::vector<RecallRecord>& recallOf(const RecallFile* recall, const std::string& seq) {
  static const std::vector<RecallRecord> none;
  if (!recall || seq.empty()) return none;
  auto it = recall->item.find(seq);
  return it == recall->item.end() ? none : it->second;
}

void applyRecall(std::vector<Drug>& drugs, const RecallFile* recall) {
  // A product without a code has no records and so stays among the unrecalled ones.
  for (auto& d : drugs) demoteRecalled(d.products, [](const Product& p) { return p.item_seq; }, recall);
}

std::string recallDate(std::string_view text) {
  if (text.empty()) return "날짜 없음";
  // "20240131" becomes "2024-01-31", while "2024-01" fails the length test and is returned as it
  // is.
  bool digits = text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return std::string(text);
  return std::string(text.substr(0, 4)) + "-" + std::string(text.substr(4, 2)) + "-" + std::string(text.substr(6, 2));
}

}  // namespace tivra
