// Device storage, the clock and random bytes backed by the browser.
#include "main/browser_env.h"

#include <cstdlib>
#include <string>

#include <emscripten/emscripten.h>

// Answers a malloc'd UTF-8 copy of the stored value, or 0 when absent or unreadable. `tab` chooses
// the tab's session storage instead of local storage.
EM_JS(char*, tivra_js_storage_get, (int tab, const char* key, int keyLen), {
  try {
    // Merely reaching for the storage object can throw when the browser blocks it, so that happens
    // inside the try as well.
    var v = (tab ? globalThis.sessionStorage : globalThis.localStorage).getItem(UTF8ToString(key, keyLen));
    if (v === null || v === undefined) return 0;
    // lengthBytesUTF8 leaves out the closing zero byte that stringToUTF8 writes: "é" takes 2 bytes
    // and needs a buffer of 3.
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  } catch (e) {
    return 0;
  }
});

// A refused write, such as one over the quota, is dropped without a sign to the caller; reading
// the key back is the way to tell.
EM_JS(void, tivra_js_storage_set, (int tab, const char* key, int keyLen, const char* value, int valueLen), {
  try {
    (tab ? globalThis.sessionStorage : globalThis.localStorage).setItem(UTF8ToString(key, keyLen), UTF8ToString(value, valueLen));
  } catch (e) {
  }
});

EM_JS(void, tivra_js_storage_remove, (int tab, const char* key, int keyLen), {
  try {
    (tab ? globalThis.sessionStorage : globalThis.localStorage).removeItem(UTF8ToString(key, keyLen));
  } catch (e) {
  }
});

EM_JS(double, tivra_js_now, (), { return Date.now(); });

// getTimezoneOffset gives UTC minus local time in minutes, so the sign is turned: Seoul's -540
// becomes 540. The offset is the one in force at `at`, which matters where summer time applies.
EM_JS(double, tivra_js_utc_offset, (double at), { return -new Date(at).getTimezoneOffset(); });

// getRandomValues refuses more than 65536 bytes at once, so 100000 bytes are filled as 65536 and
// then 34464. The view lies over the module's memory, so the bytes land directly in out.
EM_JS(void, tivra_js_random, (uint8_t* out, int n), {
  var view = HEAPU8.subarray(out, out + n);
  for (var i = 0; i < n; i += 65536) globalThis.crypto.getRandomValues(view.subarray(i, Math.min(n, i + 65536)));
});

namespace tivra::web {

// The script side allocates the copy and this method frees it once v holds the text. A stored
// empty string still comes back as a non-null pointer, so it gives "" and not nullopt.
std::optional<std::string> BrowserStorage::get(std::string_view key) {
  std::string k(key);
  char* p = tivra_js_storage_get(tab_, k.c_str(), static_cast<int>(k.size()));
  if (!p) return std::nullopt;
  std::string v(p);
  std::free(p);
  return v;
}

void BrowserStorage::set(std::string_view key, std::string_view value) {
  std::string k(key), v(value);
  tivra_js_storage_set(tab_, k.c_str(), static_cast<int>(k.size()), v.c_str(), static_cast<int>(v.size()));
}

void BrowserStorage::remove(std::string_view key) {
  std::string k(key);
  tivra_js_storage_remove(tab_, k.c_str(), static_cast<int>(k.size()));
}

double BrowserClock::nowMs() { return tivra_js_now(); }

double BrowserClock::utcOffsetMinutes(double atMs) { return tivra_js_utc_offset(atMs); }

void BrowserRandom::fill(uint8_t* out, size_t n) { tivra_js_random(out, static_cast<int>(n)); }

}  // namespace tivra::web
