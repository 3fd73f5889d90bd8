// The log's stored form under "tivra.code.v1": written as JSON, read back only when it is whole,
// of this version, recent and not from the future.
#include <algorithm>
#include <cmath>

#include "lib/codelog/codelog.h"
#include "lib/data/json.h"

namespace tivra {

namespace {
// Turns a log into JSON text and rebuilds it, refusing text that fails the checks on form, version
// or age. restore first judges the document as a whole, then reads the events one by one and drops
// those it cannot use. It re-establishes the rules the rest of the log code relies on: sorted
// events, a seq no lower than any kept id, and a clock that comes with its start time. The kinds
// below are the only ones it accepts.
const char* const kKinds[] = {"shock", "epi", "amio", "rosc", "given"};

// Brings its own leading comma, so an absent value leaves neither key nor gap.
std::string optNum(const char* key, const OptNum& v) {
  return v ? std::string(",\"") + key + "\":" + json::number(*v) : std::string();
}
}  // namespace

std::string serialize(const CodeLog& log) {
  std::string o = "{\"v\":" + std::to_string(log.v) + ",\"patient\":" + json::quote(log.patient) +
                  ",\"sit\":" + json::quote(log.sit) + ",\"sitId\":" + json::quote(log.sitId) +
                  ",\"q\":" + json::quote(log.q) + ",\"adult\":" + (log.adult ? "true" : "false") + ",\"events\":[";
  for (size_t i = 0; i < log.events.size(); ++i) {
    const CodeEvent& e = log.events[i];
    if (i) o += ",";
    o += "{\"id\":" + std::to_string(e.id) + ",\"at\":" + json::number(e.at) +
         ",\"kind\":" + json::quote(e.kind) + ",\"text\":" + json::quote(e.text);
    if (e.rowId) o += ",\"rowId\":" + json::quote(*e.rowId);
    o += "}";
  }
  o += "],\"seq\":" + std::to_string(log.seq) + ",\"savedAt\":" + json::number(log.savedAt);
  if (log.clock) o += ",\"clock\":" + json::quote(*log.clock);
  return o + optNum("startedAt", log.startedAt) + optNum("roscAt", log.roscAt) + "}";
}

std::optional<CodeLog> restore(const std::optional<std::string>& text, double now) {
  if (!text || text->empty()) return std::nullopt;
  rapidjson::Document d;
  if (!json::parse(*text, d) || !d.IsObject()) return std::nullopt;
  if (json::integer(d, "v") != 1) return std::nullopt;
  const json::Value* events = json::get(d, "events");
  auto savedAt = json::num(d, "savedAt");
  if (!events || !events->IsArray() || !savedAt) return std::nullopt;
  // Both limits are inclusive: a log saved at 10:00:00 is still accepted at 10:30:00 and refused
  // after that.
  if (now - *savedAt > KEEP_MS || *savedAt - now > FUTURE_MS) return std::nullopt;

  CodeLog log;
  log.patient = json::str(d, "patient").value_or("");
  log.sit = json::str(d, "sit").value_or("");
  log.sitId = json::str(d, "sitId").value_or("");
  log.q = json::str(d, "q").value_or("");
  log.adult = json::isTrue(d, "adult");
  log.savedAt = *savedAt;
  auto clock = json::str(d, "clock");
  if (clock == "arrest" || clock == "seizure") log.clock = clock;
  log.startedAt = json::num(d, "startedAt");
  if (!log.clock) log.startedAt.reset();
  // Together with the line above, this keeps clock and startedAt both set or both empty; half a
  // pair is discarded.
  if (log.clock && !log.startedAt) log.clock.reset();
  long seq = static_cast<long>(std::max<long long>(0, json::integer(d, "seq").value_or(0)));
  for (const auto& item : events->GetArray()) {
    auto id = json::integer(item, "id");
    auto at = json::num(item, "at");
    auto kind = json::str(item, "kind");
    // One bad event is skipped without losing the rest of the log.
    if (!id || !at || !kind || std::find(std::begin(kKinds), std::end(kKinds), *kind) == std::end(kKinds)) continue;
    CodeEvent e{static_cast<long>(*id), *at, *kind, json::str(item, "text").value_or(""), json::text(item, "rowId")};
    if (e.kind == "rosc") {
      if (log.roscAt) continue;  // ROSC is recorded once
      // Taken from the event and not from the stored roscAt field, so the two cannot disagree.
      log.roscAt = e.at;
    }
    // Raised to the highest kept id so that the next press gets a fresh one: a stored seq of 3
    // with an event 5 gives 5, and addEvent then hands out 6.
    seq = std::max(seq, e.id);
    log.events.push_back(std::move(e));
  }
  // The stored order is not relied on; the order by time, then id, is restored here.
  std::stable_sort(log.events.begin(), log.events.end(), [](const CodeEvent& a, const CodeEvent& b) {
    return a.at != b.at ? a.at < b.at : a.id < b.id;
  });
  log.seq = seq;
  return log;
}

}  // namespace tivra
