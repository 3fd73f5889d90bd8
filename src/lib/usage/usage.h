// usage/: the anonymous daily usage ping and the event counts, as device state (no request here).
// The usage identifier and switch, the Korean day, the installation kind and the hosts that count,
// and the event counts kept on the device until sent.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/env/env.h"

namespace tivra {

inline constexpr std::string_view kUsageKey = "tivra.usage.v1";
inline constexpr std::string_view kEventsKey = "tivra.events.v1";
inline constexpr double kPingDelayMs = 10'000, kEventsDelayMs = 15'000, kEventsEveryMs = 3'600'000;
inline constexpr size_t kEventsPerFlush = 50;

struct UsageState {
  std::string id, last;
  bool off = false;
};
// The stored state; a value whose id is not a UUID counts as absent (empty id).
UsageState readUsage(Storage& store);
void writeUsage(Storage& store, const UsageState& s);
// installId: the stored identifier, else a new UUID v4 stored with `last` "".
std::string installId(Storage& store, Random& random);
bool usageEnabled(Storage& store);
void setUsageEnabled(bool on, Storage& store, Random& random);
// seoulDay: "YYYY-MM-DD" of the instant 9 hours later, read in UTC.
std::string seoulDay(double nowMs);
// usageKind: "app" inside the desktop host; "phone" in the phone shell or on a touch screen; else "web".
std::string usageKind(bool desktop, bool phone, bool coarse);
// countableHost: a non-empty host name other than the loopback names and *.localhost or *.test.
bool countableHost(std::string_view host);

// The event counts in stored order, and when they were last sent (0: never).
struct EventCounts {
  std::vector<std::pair<std::string, long>> counts;
  double lastSent = 0;
};
EventCounts readEvents(Storage& store);
void writeEvents(Storage& store, const EventCounts& e);
// countEvent: adds 1 to "event|item" (the item cut to 40 characters) while statistics are on.
void countEvent(Storage& store, std::string_view event, std::string_view item);
// The screen counts (switched off) dropped from the stored counts.
void dropScreenCounts(EventCounts& e);

}  // namespace tivra
