// Presses on the sheet screens for the controller tests: a button or line by its data attribute,
// a key on the page body, and readers of the layers and copies a frame carries.
#pragma once
#include <string>

#include "app_fixture.h"

namespace tivra::testing {

// A press on an element carrying data-{name}="{value}" (dataset name in camel case).
inline Seen press(AppDriver& d, const std::string& name, const std::string& value = "", const std::string& tag = "button") {
  return d.click("[{\"tag\":" + json::quote(tag) + ",\"data\":{" + json::quote(name) + ":" + json::quote(value) + "}}]");
}

// A key on the page body (no field focused); code is the physical key.
inline Seen bodyKey(AppDriver& d, const std::string& key, const std::string& code = "", const std::string& mods = "") {
  std::string e = "{\"type\":\"key\",\"key\":" + json::quote(key) + ",\"code\":" + json::quote(code) + ",\"keyCode\":0";
  for (const char* m : {"ctrl", "shift", "alt", "meta"})
    if (mods.find(m) != std::string::npos) e += std::string(",\"") + m + "\":true";
  return d.send(e + ",\"path\":[{\"tag\":\"body\",\"data\":{}}],\"focus\":null}");
}

// The HTML a layer effect put up (empty when it took the layer down); nullopt when untouched.
inline std::optional<std::string> layer(const Seen& s, const std::string& id) {
  std::optional<std::string> out;
  for (const auto& e : s.doc["effects"].GetArray())
    if (std::string("layer") == e["kind"].GetString() && id == e["id"].GetString())
      out = e["html"].IsString() ? std::string(e["html"].GetString()) : std::string();
  return out;
}

inline bool contains(const std::optional<std::string>& html, const std::string& part) {
  return html && html->find(part) != std::string::npos;
}

}  // namespace tivra::testing
