// Standard reason phrases of HTTP status codes, for the texts of failed downloads.
#pragma once
#include <string>

namespace tivra::update {

// "Not Found" for 404; "<unknown status code>" for a code without a standard phrase.
const char* reasonPhrase(long status);

// "`Download request failed with status: 404 Not Found`", grave accents included.
std::string downloadStatusText(long status);

}  // namespace tivra::update
