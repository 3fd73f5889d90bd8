// This device's random identifier for the backend's per-device allowance, the Korean day, and the
// remembered day on which this device last asked a model (only the date is kept; it is never sent).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/env/env.h"

namespace tivra {

inline constexpr std::string_view kAiDeviceKey = "tivra.aidev.v1";
inline constexpr std::string_view kAiAskedKey = "tivra.ai.asked.v1";

// A UUID version 4 (letters in any case): hex 8-4-4-4-12, third group beginning "4", fourth with 8, 9, a or b.
bool isUuidV4(std::string_view s);
// A lower-case UUID version 4 from 16 random bytes.
std::string newUuidV4(Random& random);
// "YYYY-MM-DD" of the instant 9 hours after `nowMs`, read in UTC.
std::string kstDay(double nowMs);

// What this run remembers beside device storage, so that storage which fails never fails anything.
class AiDevice {
 public:
  // aiDeviceId: the stored identifier in lower case; else a new one (or this run's) stored and read
  // back; when storage does not keep it, this run's identifier.
  std::string id(Storage& store, Random& random);
  // aiAskedToday / aiMarkAsked.
  bool askedToday(Storage& store, double nowMs) const;
  void markAsked(Storage& store, double nowMs);

 private:
  std::optional<std::string> runId_;
  std::optional<std::string> askedDay_;
};

}  // namespace tivra
