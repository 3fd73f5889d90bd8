// The page core's search call: the search pipeline over the loaded bundle and dictionary, answering
// one typed text with the pipeline result (used by the search benchmark under node).
#pragma once
#include <string>

#include "app/startup.h"

namespace tivra::entry {
// {"q": text} -> the pipeline result as JSON; {"error": ...} before the data are loaded.
std::string searchCall(const Startup& startup, const std::string& argJson);
}  // namespace tivra::entry
