// Where the benchmarks find the full-scale synthetic data set ($TIVRA_BENCH_DATA, else build/bench-data,
// written by tivra-gen; scripts/bench does both) and how they read it into AppData.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "lib/data/appdata.h"

namespace tivra::bench {

inline std::string benchDataDir() {
  const char* d = std::getenv("TIVRA_BENCH_DATA");
  return d && *d ? d : "build/bench-data";
}

// One file of the folder ("dict.json"), or nullopt when it is not there.
inline std::optional<std::string> readBenchFile(const std::string& name) {
  std::ifstream in(benchDataDir() + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// Every data file of the folder by its AppData key; exits with a hint when the core files are missing.
inline const std::map<std::string, std::string>& benchFiles() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> f;
    for (auto& df : dataFiles())
      if (auto text = readBenchFile(std::string(fileName(df)))) f.emplace(df.key, std::move(*text));
    if (!f.count("drugs")) {
      std::fprintf(stderr, "no data in %s: run build/tivra-gen %s first (scripts/bench does)\n",
                   benchDataDir().c_str(), benchDataDir().c_str());
      std::exit(1);
    }
    return f;
  }();
  return files;
}

// The bundle of every data file of the folder, built once.
inline const AppData& benchAppData() {
  static const std::shared_ptr<const AppData> d = [] {
    AppDataResult r = readAppData(benchFiles());
    if (!r.ok()) {
      std::fprintf(stderr, "%s: %s\n", benchDataDir().c_str(), r.error.c_str());
      std::exit(1);
    }
    return r.data;
  }();
  return *d;
}

}  // namespace tivra::bench
