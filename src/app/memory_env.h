// In-memory stand-ins for device storage, the clock and random bytes: used by tests and the probe.
#pragma once
#include <map>

#include "lib/env/env.h"

namespace tivra {

class MemoryStorage : public Storage {
 public:
  std::optional<std::string> get(std::string_view key) override;
  void set(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;
  std::map<std::string, std::string, std::less<>> values;
};

// A clock that only moves when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double startMs = 0) : now(startMs) {}
  double nowMs() override { return now; }
  double utcOffsetMinutes(double) override { return offsetMin; }
  double now;
  double offsetMin = 0;
};

// Deterministic bytes from a seed (never for secrets: stand-in only).
class SeededRandom : public Random {
 public:
  explicit SeededRandom(uint64_t seed = 1) : state(seed ? seed : 1) {}
  void fill(uint8_t* out, size_t n) override;
  uint64_t state;
};

// The three together, for callers that need one Env.
struct MemoryEnv {
  MemoryStorage storage;
  ManualClock clock;
  SeededRandom random;
  Env env() { return Env{storage, clock, random}; }
};

}  // namespace tivra
