// The remembered last product choice per drug (see lastpick.h).
#include "lib/pick/lastpick.h"

#include <set>

#include "lib/text/jsnum.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
// Keeps an ordered list of drug id and chosen product, newest last, and reads it back from JSON.
// rememberPick asks multiConc, which compares the concKey strings of a drug's products, whether a
// choice is worth storing, and returns a new list instead of editing the one given. cleanLastPick
// applies its own checks to stored JSON. Both trim from the front, so the vector's order alone
// decides which drug is dropped.
bool positive(const std::optional<double>& v) { return v && *v > 0; }

bool validKey(std::string_view k) {
  if (k.empty() || k.size() > 80) return false;
  for (char c : k)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

// JavaScript's String#trim over UTF-8: ASCII white space and the common Unicode spaces.
std::string trimJs(std::string_view s) {
  std::u16string u = toU16(s);
  auto space = [](char16_t c) {
    return c == ' ' || (c >= 9 && c <= 13) || c == 0xA0 || c == 0xFEFF || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  };
  size_t a = 0, b = u.size();
  while (a < b && space(u[a])) ++a;
  while (b > a && space(u[b - 1])) --b;
  return toU8(std::u16string_view(u).substr(a, b - a));
}
}  // namespace

// The first positive strength wins, so a product with both mg_per_ml and unit_mg is keyed by
// mg_per_ml. The prefix keeps 5 mg/mL ("ml:5") apart from a 5 mg unit ("mg:5").
std::optional<std::string> concKey(const Product& p) {
  if (positive(p.mg_per_ml)) return "ml:" + jsString(*p.mg_per_ml);
  if (positive(p.units_per_ml)) return "u:" + jsString(*p.units_per_ml);
  if (positive(p.mg_per_g)) return "g:" + jsString(*p.mg_per_g);
  if (positive(p.unit_mg)) return "mg:" + jsString(*p.unit_mg);
  return std::nullopt;
}

bool multiConc(const Drug& drug) {
  std::set<std::string> keys;
  for (const auto& p : drug.products)
    if (auto k = concKey(p)) {
      keys.insert(*k);
      if (keys.size() >= 2) return true;
    }
  return false;
}

std::optional<LastPick> rememberPick(const LastPick& map, const Drug* drug, std::string_view seq) {
  if (!drug || drug->id.empty() || seq.empty() || !multiConc(*drug)) return std::nullopt;
  bool known = false;
  for (const auto& p : drug->products)
    if (p.item_seq == seq || p.name == seq) known = true;
  if (!known) return std::nullopt;
  // Choosing the same product again returns early and does not move the drug to the end, so its
  // age in the list counts from the last change.
  for (const auto& [k, v] : map)
    if (k == drug->id && v == seq) return std::nullopt;
  LastPick out;
  out.reserve(map.size() + 1);
  for (const auto& e : map)
    if (e.first != drug->id) out.push_back(e);
  out.emplace_back(drug->id, std::string(seq));
  if (out.size() > LAST_PICK_MAX) out.erase(out.begin(), out.begin() + (out.size() - LAST_PICK_MAX));
  return out;
}

LastPick cleanLastPick(const rapidjson::Value* raw) {
  LastPick out;
  if (!raw || !raw->IsObject()) return out;
  for (const auto& m : raw->GetObject()) {
    std::string_view key(m.name.GetString(), m.name.GetStringLength());
    if (!validKey(key) || !m.value.IsString()) continue;
    std::string_view val(m.value.GetString(), m.value.GetStringLength());
    std::string trimmed = trimJs(val);
    // The limit of 120 counts UTF-16 units of the untrimmed text, so blanks around the value count
    // too.
    if (trimmed.empty() || u16Length(val) > 120) continue;
    bool replaced = false;
    // A repeated key takes the later value but keeps its first position.
    for (auto& e : out)
      if (e.first == key) e.second = trimmed, replaced = true;
    if (!replaced) out.emplace_back(std::string(key), trimmed);
  }
  if (out.size() > LAST_PICK_MAX) out.erase(out.begin(), out.begin() + (out.size() - LAST_PICK_MAX));
  return out;
}

}  // namespace tivra
