// The page's calls into the core, by name: start-up calls and `dispatch` (see app/core.h).
#pragma once
#include <cstddef>
#include <string>

namespace tivra::entry {
// Answers JSON text; unknown names answer {"error": ...}.
std::string call(const std::string& verb, const std::string& argJson);
// A buffer of n bytes that becomes the handed-over file `key` (see Startup::fileBuffer).
char* fileBuffer(const std::string& key, size_t n);
}
