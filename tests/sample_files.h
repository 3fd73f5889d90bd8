// The repository's sample data files, read by their loading key ("drugs", "labels", ...) as the page
// hands them over; a file that is not there is left out.
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "lib/data/appdata.h"

namespace tivra::testing {

inline std::map<std::string, std::string> sampleFiles() {
  std::map<std::string, std::string> files;
  for (const DataFile& f : dataFiles()) {
    std::ifstream in(std::string(TIVRA_SOURCE_DIR) + "/" + f.path, std::ios::binary);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    files.emplace(f.key, std::move(text).str());
  }
  return files;
}

}  // namespace tivra::testing
