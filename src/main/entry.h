// The page's calls into the core, by name: start-up calls and `dispatch`.
#pragma once
#include <string>

namespace tivra::entry {
// Answers JSON text; unknown names answer {"error": ...}.
std::string call(const std::string& verb, const std::string& argJson);
}
