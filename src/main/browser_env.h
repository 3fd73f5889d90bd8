// Device storage, the clock and random bytes backed by the browser (local and session storage, Date.now,
// crypto.getRandomValues). Under node without local storage, reads are absent and writes dropped.
#pragma once
#include "lib/env/env.h"

namespace tivra::web {

// Local storage, or with `tab` the tab's session storage.
class BrowserStorage : public Storage {
 public:
  explicit BrowserStorage(bool tab = false) : tab_(tab ? 1 : 0) {}
  std::optional<std::string> get(std::string_view key) override;
  void set(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;

 private:
  int tab_;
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
