// The WebAssembly exports: file texts handed over into the core's memory, and one call, JSON in and out.
#include <string>

#include <emscripten/emscripten.h>

#include "main/entry.h"

namespace {
std::string lastAnswer;  // the answer of the last call, kept until the next one
}  // namespace

extern "C" {
// Returns a pointer to UTF-8 JSON owned by the module, valid until the next call.
// Nothing thrown inside leaves the module: a failure answers an error and the next call works.
EMSCRIPTEN_KEEPALIVE const char* tivra_call(const char* verb, const char* argJson) {
  try {
    lastAnswer = tivra::entry::call(verb ? verb : "", argJson ? argJson : "null");
  } catch (...) {
    lastAnswer.clear();
    lastAnswer.shrink_to_fit();
    lastAnswer = "{\"error\":\"failed\"}";
  }
  return lastAnswer.c_str();
}

// The length in bytes of the last call's answer, so the page decodes it without scanning for its end.
EMSCRIPTEN_KEEPALIVE size_t tivra_call_length() { return lastAnswer.size(); }

// Returns where the caller writes the n bytes of file `key` (valid until the next call into the module),
// or null when there is no room for them.
EMSCRIPTEN_KEEPALIVE char* tivra_file_buffer(const char* key, int n) {
  try {
    return tivra::entry::fileBuffer(key ? key : "", n > 0 ? static_cast<size_t>(n) : 0);
  } catch (...) {
    return nullptr;
  }
}
}
