// Supply items and marks (see krsupply.h).
#include "lib/krsupply/krsupply.h"

#include "lib/data/json.h"

namespace tivra {

std::optional<KrSupplyFile> readKrSupplyFile(std::string_view text) {
  rapidjson::Document doc;
  if (!json::parse(text, doc) || !doc.IsObject()) return std::nullopt;
  KrSupplyFile f;
  f.updated = json::str(doc, "_updated").value_or("");
  if (auto v = json::get(doc, "items"); v && v->IsArray())
    for (auto& e : v->GetArray()) {
      if (!e.IsObject()) continue;
      SupplyItem it;
      it.ingredient = json::str(e, "ingredient").value_or("");
      // Empty spellings are dropped because supplyItemsIn would find "" in every line and list the
      // item each time.
      for (auto& m : json::strList(e, "match"))
        if (!m.empty()) it.match.push_back(m);
      if (it.ingredient.empty() || it.match.empty()) continue;
      it.status = json::str(e, "status").value_or("unknown");
      it.note = json::text(e, "note");
      it.alt = json::text(e, "alt");
      it.route = json::text(e, "route");
      it.source = json::str(e, "source").value_or("");
      f.items.push_back(std::move(it));
    }
  return f;
}

// The pointers lead into `items`, so that vector must outlive the result and stay unchanged
// meanwhile.
std::vector<const SupplyItem*> supplyItemsIn(std::string_view line, const std::vector<SupplyItem>& items) {
  std::vector<const SupplyItem*> out;
  for (auto& it : items)
    for (auto& m : it.match)
      if (line.find(m) != std::string_view::npos) {
        out.push_back(&it);
        // One spelling is enough: an item with several spellings in the line is still listed once.
        break;
      }
  return out;
}

SupplyMark supplyMark(const SupplyItem& item) {
  if (item.status == "unlicensed") return {"unlicensed", "국내 허가품 없음", true};
  if (item.status == "licensed") return {"", "", false};
  // Reached by "unknown", by the empty string and by any status not spelled exactly as above, so
  // an unrecognised value asks for a check instead of passing as licensed.
  return {"check", "원내 확인", true};
}

}  // namespace tivra
