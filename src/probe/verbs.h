// The probe's verb table. Each capability registers its verb from its own file with
// `static tivra::probe::Verb v("name", fn);` so verbs are added without touching this one.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <rapidjson/document.h>

namespace tivra::probe {

struct Context {
  std::string dataDir;
  // Loaded lazily by the verbs that need data; owned here so every verb sees one bundle.
  std::shared_ptr<void> data;
};

// Answers one JSON text for the request's argument; throws std::exception for an error answer.
using VerbFn = std::function<std::string(Context&, const rapidjson::Value& arg)>;

struct Verb {
  Verb(const char* name, VerbFn fn);
};

// Parses "verb JSON" and runs it; never throws.
std::string run(Context& ctx, const std::string& line);

}  // namespace tivra::probe
