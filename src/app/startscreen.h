// The plain first screen shown until the application controller exists: a search box and
// the counts of what was loaded.
#pragma once
#include <string>

#include "lib/appdata.h"

namespace tivra {

std::string startScreenHtml(const AppData& data);

}  // namespace tivra
