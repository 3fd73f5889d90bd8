// Notation blocks and high-alert field checks.
#include "lib/rx/integrity.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "lib/data/json.h"

namespace tivra {

// Problems are collected in errors and not thrown. No text gives an empty table without an error;
// text that is not a JSON object gives an empty table with one.
IntegrityPatterns readIntegrity(const std::optional<std::string>& text) {
  IntegrityPatterns out;
  if (!text) return out;
  rapidjson::Document doc;
  if (!json::parse(*text, doc) || !doc.IsObject()) {
    out.errors.push_back("integrity file is not a JSON object");
    return out;
  }
  // An absent pattern and one that does not compile both give none, but only the second leaves an
  // error, with the field name and the pattern in it.
  auto compile = [&](const std::optional<std::string>& p, const char* what) -> std::optional<JsRegex> {
    if (!p) return std::nullopt;
    std::string err;
    auto re = JsRegex::compile(*p, "", &err);
    if (!re) out.errors.push_back(std::string(what) + " does not compile: " + *p + " (" + err + ")");
    return re;
  };
  out.routeWords = compile(json::text(doc, "route_words"), "route_words");
  out.freqWords = compile(json::text(doc, "freq_words"), "freq_words");
  // The rows keep their order from the file, which matters because queryBlock returns the first
  // match. A row without a usable pattern is dropped, while a missing id or fix becomes an empty
  // text.
  if (const auto* list = json::get(doc, "block"); list && list->IsArray())
    for (auto& r : list->GetArray()) {
      if (!r.IsObject()) continue;
      auto re = compile(json::text(r, "find"), "block");
      if (re) out.block.push_back({json::str(r, "id").value_or(""), *re, json::str(r, "fix").value_or("")});
    }
  if (const auto* list = json::get(doc, "high_alert"); list && list->IsArray())
    for (auto& r : list->GetArray())
      if (r.IsObject())
        if (auto cls = json::text(r, "class")) out.highAlert.push_back({*cls, json::strList(r, "need")});
  return out;
}

// The result points into the table's own vector, so it is valid only while the table lives and its
// block list is unchanged. Null means that no rule matched.
const BlockRule* queryBlock(std::string_view raw, const IntegrityPatterns& integrity) {
  for (const BlockRule& b : integrity.block)
    if (b.find.test(raw)) return &b;
  return nullptr;
}

// Accepts ASCII and full-width brackets and cuts only at the end of the text: "A (b) (c)" becomes
// "A (b)".
std::string blockFixText(const BlockRule& rule) {
  static const JsRegex tail = JsRegex::literal("\\s*[(（][^)）]*[)）]\\s*$");
  return tail.replace(std::string_view(rule.fix), std::string_view(""));
}

// A drug without a high-alert class, or with a class that the table does not list, has nothing
// missing. The result keeps the fixed order dose unit, route, frequency, whatever the order in the
// table.
std::vector<std::string> highAlertMissing(const Drug& drug, const Regimen& r, const IntegrityPatterns& integrity) {
  if (!drug.high_alert) return {};
  auto cls = std::find_if(integrity.highAlert.begin(), integrity.highAlert.end(),
                          [&](const HighAlertClass& c) { return c.cls == *drug.high_alert; });
  if (cls == integrity.highAlert.end()) return {};
  std::string text = r.label + (r.fixed ? " " + r.fixed->amount : "");
  bool dose = r.mg_per_dose.present() || r.mg_per_kg_dose.present() || r.mg_per_kg_day.present() || r.fixed ||
              !r.amount_bands.empty() || !r.age_bands.empty();
  // A route without "/" counts as stated. With several, such as "IV/IM", the regimen's label or
  // fixed amount must match the route words; without a route pattern the route then counts as
  // missing.
  bool route = drug.route.find('/') == std::string::npos || (integrity.routeWords && integrity.routeWords->test(std::string_view(text)));
  // One amount band with its own times or interval is enough for the frequency to count as stated.
  bool freq = r.times_per_day.present() || r.interval_h.present() || r.prn ||
              (integrity.freqWords && integrity.freqWords->test(std::string_view(text))) ||
              std::any_of(r.amount_bands.begin(), r.amount_bands.end(),
                          [](const AmountBand& b) { return b.times_per_day.present() || b.interval_h_min.has_value(); });
  auto needs = [&](const char* f) { return std::find(cls->need.begin(), cls->need.end(), f) != cls->need.end(); };
  std::vector<std::string> out;
  if (needs("용량 단위") && !dose) out.push_back("용량 단위");
  if (needs("경로") && !route) out.push_back("경로");
  if (needs("빈도") && !freq) out.push_back("빈도");
  return out;
}

}  // namespace tivra
