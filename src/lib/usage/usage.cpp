// The usage identifier, switch, day and kind, and the event counts on the device.
#include "lib/usage/usage.h"

#include "lib/ai/device.h"
#include "lib/data/json.h"
#include "lib/text/utf16.h"

namespace tivra {

// Absent text, broken JSON and an invalid id each give the default state: empty id, empty last,
// switch on.
UsageState readUsage(Storage& store) {
  UsageState s;
  auto text = store.get(kUsageKey);
  if (!text) return s;
  rapidjson::Document d;
  if (!json::parse(*text, d) || !d.IsObject()) return s;
  auto id = json::str(d, "id");
  // This return comes before "off" is read, so a stored switch counts only beside a valid id.
  if (!id || !isUuidV4(*id)) return s;
  s.id = *id;
  s.last = json::str(d, "last").value_or("");
  s.off = json::isTrue(d, "off");
  return s;
}

void writeUsage(Storage& store, const UsageState& s) {
  std::string v = "{\"id\":" + json::quote(s.id) + ",\"last\":" + json::quote(s.last);
  // "off" is written only when true; a missing field reads back as switched on.
  if (s.off) v += ",\"off\":true";
  store.set(kUsageKey, v + "}");
}

// Stores a new identifier at once, so later calls return the same one. The whole state is replaced
// in that case, not just the id.
std::string installId(Storage& store, Random& random) {
  UsageState s = readUsage(store);
  if (!s.id.empty()) return s.id;
  s = UsageState{newUuidV4(random), "", false};
  writeUsage(store, s);
  return s.id;
}

bool usageEnabled(Storage& store) { return !readUsage(store).off; }

void setUsageEnabled(bool on, Storage& store, Random& random) {
  // An identifier has to be stored first, because readUsage ignores the switch without one. The
  // state is then read again, so that `last` is kept when only the switch changes.
  installId(store, random);
  UsageState s = readUsage(store);
  s.off = !on;
  writeUsage(store, s);
}

std::string seoulDay(double nowMs) { return kstDay(nowMs); }

// The desktop host wins over both other flags, so a desktop app on a touch screen is still "app".
std::string usageKind(bool desktop, bool phone, bool coarse) {
  if (desktop) return "app";
  return phone || coarse ? "phone" : "web";
}

bool countableHost(std::string_view host) {
  std::string h;
  for (char c : host) h += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (h.empty() || h == "localhost" || h == "127.0.0.1" || h == "[::1]") return false;
  // The suffixes include their dot: "shop.test" is left out while "latest" still counts.
  auto ends = [&](std::string_view s) { return h.size() >= s.size() && h.compare(h.size() - s.size(), s.size(), s) == 0; };
  return !ends(".localhost") && !ends(".test");
}

EventCounts readEvents(Storage& store) {
  EventCounts e;
  auto text = store.get(kEventsKey);
  if (!text) return e;
  rapidjson::Document d;
  if (!json::parse(*text, d) || !d.IsObject()) return e;
  // Entries that are not numbers or lie below 1 are dropped, and fractions are cut, so 2.7 reads
  // as 2. The stored order is kept.
  if (const auto* counts = json::get(d, "counts"); counts && counts->IsObject())
    for (const auto& m : counts->GetObject())
      if (m.value.IsNumber() && m.value.GetDouble() >= 1)
        e.counts.push_back({std::string(m.name.GetString(), m.name.GetStringLength()), static_cast<long>(m.value.GetDouble())});
  auto last = json::num(json::get(d, "lastSent"));
  e.lastSent = last ? *last : 0;
  return e;
}

void writeEvents(Storage& store, const EventCounts& e) {
  std::string s = "{\"counts\":{";
  for (size_t i = 0; i < e.counts.size(); ++i)
    s += (i ? "," : "") + json::quote(e.counts[i].first) + ":" + std::to_string(e.counts[i].second);
  store.set(kEventsKey, s + "},\"lastSent\":" + json::number(e.lastSent) + "}");
}

void countEvent(Storage& store, std::string_view event, std::string_view item) {
  if (!usageEnabled(store)) return;
  // Items that agree in their first 40 UTF-16 units share one count.
  std::string key = std::string(event) + "|" + u16Slice(item, 0, 40);
  EventCounts e = readEvents(store);
  bool found = false;
  for (auto& [k, n] : e.counts)
    if (k == key) n += 1, found = true;
  // A new key goes to the end, and a known one is raised in place, so the list keeps the order of
  // first use.
  if (!found) e.counts.push_back({key, 1});
  writeEvents(store, e);
}

void dropScreenCounts(EventCounts& e) {
  // The bar in each prefix ties the match to the whole event name. Only e changes here; the caller
  // has to pass it to writeEvents for the stored counts to follow.
  std::erase_if(e.counts, [](const auto& c) {
    return c.first.rfind("screen_open|", 0) == 0 || c.first.rfind("screen_open_pt|", 0) == 0;
  });
}

}  // namespace tivra
