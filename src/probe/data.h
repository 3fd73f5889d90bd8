// The probe's reference data: the data folder's files read by key (the same file names as the page)
// and built into one AppData, loaded once per probe run and shared by every verb.
#pragma once
#include <map>
#include <string>

#include "lib/data/appdata.h"
#include "probe/verbs.h"

namespace tivra::probe {

// The texts of the data files present in dir, by key ("data/drugs.json" is read as dir + "/drugs.json").
std::map<std::string, std::string> readDataDir(const std::string& dir);

// Reads every data file present in dir ("data/drugs.json" is looked up as dir + "/drugs.json")
// and builds the bundle; a missing optional file is simply absent.
AppDataResult loadDataDir(const std::string& dir);

// The context's bundle, loaded on first use; throws std::runtime_error with the load error.
const AppData& probeData(Context& ctx);

}  // namespace tivra::probe
