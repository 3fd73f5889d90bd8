#include "main/entry.h"

#include "lib/json.h"

namespace tivra::entry {
std::string call(const std::string& verb, const std::string& argJson) {
  (void)argJson;
  if (verb == "version") return "{\"version\":\"0.6.5\"}";
  return "{\"error\":" + json::quote("unknown call: " + verb) + "}";
}
}  // namespace tivra::entry
