// Writing frames and effects as JSON text (shapes in app/protocol.h).
#include "app/protocol.h"

#include "lib/json.h"

namespace tivra::protocol {

Effect setTimer(std::string_view name, double ms) {
  return {"{\"kind\":\"setTimer\",\"name\":" + json::quote(name) + ",\"ms\":" + json::number(ms) + "}"};
}

Effect clearTimer(std::string_view name) {
  return {"{\"kind\":\"clearTimer\",\"name\":" + json::quote(name) + "}"};
}

Effect focus(std::string_view id, bool select) {
  return {"{\"kind\":\"focus\",\"id\":" + json::quote(id) + ",\"select\":" + (select ? "true" : "false") + "}"};
}

std::string write(const Frame& frame) {
  std::string out = "{\"regions\":[";
  for (size_t i = 0; i < frame.regions.size(); ++i) {
    if (i) out += ',';
    out += "{\"id\":" + json::quote(frame.regions[i].id) + ",\"html\":" + json::quote(frame.regions[i].html) + "}";
  }
  out += "],\"effects\":[";
  for (size_t i = 0; i < frame.effects.size(); ++i) {
    if (i) out += ',';
    out += frame.effects[i].json;
  }
  out += "]}";
  return out;
}

}  // namespace tivra::protocol
