// The sample data set with its dictionary and old names, put together for search tests (and the
// fuzz targets that search).
#pragma once
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "lib/data/appdata.h"
#include "lib/dict/dict.h"
#include "lib/pipeline/setup.h"

namespace tivra::test {

inline std::optional<std::string> readSampleFile(const std::string& path) {
  std::ifstream in(std::string(TIVRA_SOURCE_DIR) + "/" + path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::shared_ptr<const AppData> sampleDataShared() {
  static std::shared_ptr<const AppData> data = [] {
    std::map<std::string, std::string> files;
    for (auto& f : dataFiles())
      if (auto t = readSampleFile(f.path)) files.emplace(f.key, *t);
    return readAppData(files).data;
  }();
  return data;
}
inline const AppData& sampleData() { return *sampleDataShared(); }

struct SampleDict {
  std::shared_ptr<const Dict> dict;
  std::shared_ptr<const BrandsExtra> extra;
};

inline const SampleDict& sampleDict() {
  static SampleDict d = [] {
    auto got = dictFromTexts(*readSampleFile("data/dict.json"), readSampleFile("data/brands_extra.json"));
    SampleDict out;
    out.dict = std::make_shared<const Dict>(got->file);
    if (got->extra) out.extra = std::make_shared<const BrandsExtra>(std::move(*got->extra));
    return out;
  }();
  return d;
}

// The sample search with every sheet present and, unless asked otherwise, the dictionary installed.
inline SearchSetup& sampleSearch(bool withDict = true) {
  static SearchSetupOptions all{true, true, true, true, 3};
  static SearchSetup plain(sampleData(), all);
  static SearchSetup full(sampleData(), all);
  static bool installed = (full.installDict(sampleDict().dict, sampleDict().extra), true);
  (void)installed;
  return withDict ? full : plain;
}

}  // namespace tivra::test
