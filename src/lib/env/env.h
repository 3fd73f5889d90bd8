// env/: the synchronous interfaces the core reads its surroundings through.
// What the core reads synchronously from its surroundings: device storage (and the tab's own storage),
// the clock, random bytes.
// The page backs these with the browser (src/main); tests and the probe use app/memory_env.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tivra {

// One key-value store of the device (the browser's local storage). Every call tolerates failure:
// a read that fails is absent, a write that fails is dropped.
class Storage {
 public:
  virtual ~Storage() = default;
  virtual std::optional<std::string> get(std::string_view key) = 0;
  virtual void set(std::string_view key, std::string_view value) = 0;
  virtual void remove(std::string_view key) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall-clock time in milliseconds since the Unix epoch (Date.now()).
  virtual double nowMs() = 0;
  // Minutes east of UTC of the device's local time at a moment (540 in Korea); 0 unless told.
  virtual double utcOffsetMinutes(double atMs) {
    (void)atMs;
    return 0;
  }
};

class Random {
 public:
  virtual ~Random() = default;
  // Fills out with cryptographically strong random bytes.
  virtual void fill(uint8_t* out, size_t n) = 0;
};

struct Env {
  Storage& storage;
  Clock& clock;
  Random& random;
  Storage* session = nullptr;  // the tab's own storage (the browser's session storage), when there is one
};

}  // namespace tivra
