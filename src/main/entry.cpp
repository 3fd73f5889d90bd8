// The page's one core instance, backed by the browser's storage, clock and random bytes.
#include "main/entry.h"

#include "app/core.h"
#include "main/browser_env.h"
#include "main/search_call.h"

namespace tivra::entry {
namespace {
Core& core() {
  static web::BrowserStorage storage;
  static web::BrowserStorage tabStorage(true);
  static web::BrowserClock clock;
  static web::BrowserRandom random;
  static Core instance(Env{storage, clock, random, &tabStorage});
  return instance;
}
}  // namespace

std::string call(const std::string& verb, const std::string& argJson) {
  if (verb != "search") return core().call(verb, argJson);
  try {
    return searchCall(core().startup(), argJson);
  } catch (...) {
    return "{\"error\":\"search failed\"}";
  }
}

char* fileBuffer(const std::string& key, size_t n) { return core().startup().fileBuffer(key, n); }
}  // namespace tivra::entry
