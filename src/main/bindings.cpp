// The WebAssembly entry: one call from the shell into the core, JSON text in and out.
#include <string>

#include <emscripten/emscripten.h>

#include "main/entry.h"

extern "C" {
// Returns a pointer to UTF-8 JSON owned by the module, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tivra_call(const char* verb, const char* argJson) {
  static std::string out;
  out = tivra::entry::call(verb ? verb : "", argJson ? argJson : "null");
  return out.c_str();
}
}
