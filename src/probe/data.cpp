/*
 * Reads whichever data files exist in a folder into texts under their bundle keys, and keeps the
 * parsed bundle in the caller's context, so the first probeData call does the loading and later
 * calls with that context return the same object.
 */
#include "probe/data.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace tivra::probe {

std::map<std::string, std::string> readDataDir(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (auto& f : dataFiles()) {
    std::ifstream in(dir + "/" + std::string(fileName(f)), std::ios::binary);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    files.emplace(f.key, std::move(text).str());
  }
  return files;
}

AppDataResult loadDataDir(const std::string& dir) { return readAppData(readDataDir(dir)); }

const AppData& probeData(Context& ctx) {
  if (!ctx.data) {
    AppDataResult r = loadDataDir(ctx.dataDir);
    if (!r.ok()) throw std::runtime_error(r.error);
    // The const is dropped just for storage; probeData hands the bundle out as const again.
    ctx.data = std::const_pointer_cast<AppData>(r.data);
  }
  return *static_cast<const AppData*>(ctx.data.get());
}

}  // namespace tivra::probe
