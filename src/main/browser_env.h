// Device storage, the clock and random bytes backed by the browser (local storage, Date.now,
// crypto.getRandomValues). Under node without local storage, reads are absent and writes dropped.
#pragma once
#include "lib/env/env.h"

namespace tivra::web {

class BrowserStorage : public Storage {
 public:
  std::optional<std::string> get(std::string_view key) override;
  void set(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;
};

class BrowserClock : public Clock {
 public:
  double nowMs() override;
  double utcOffsetMinutes(double atMs) override;
};

class BrowserRandom : public Random {
 public:
  void fill(uint8_t* out, size_t n) override;
};

}  // namespace tivra::web
