// Start-up decisions of the page: which data source to use, which data files to fetch in which
// order, and where the late files (dictionary, old brand names, label texts) come from.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "lib/data/appdata.h"

namespace tivra::boot {

// What the shell reads from the page before loading anything.
struct PageFacts {
  std::string protocol;                   // location.protocol, e.g. "https:" or "file:"
  bool inlineData = false;                // the page global __OM_SEL_DATA__ is set
  bool inlineGz = false;                  // the page global __OM_SEL_DATA_GZ__ is set
  std::optional<std::string> coreUrl;     // content of the meta "tivra-core"
  std::optional<std::string> coreSize;    // its data-size attribute
  std::optional<std::string> dictMeta;    // content of the meta "tivra-dict"
  std::optional<std::string> labelsMeta;  // content of the meta "tivra-labels"
  std::string hash;                       // location.hash, with or without its "#"
};

enum class Source { Inline, InlineGz, CoreFile, Files };

struct Plan {
  Source source = Source::Files;
  std::string coreUrl;  // Source::CoreFile only
  double coreSize = 0;  // uncompressed bytes for the progress bar; 0 = unknown
  // Source::Files: each step's files are fetched together; the steps follow one another.
  std::vector<std::vector<const DataFile*>> steps;
  std::optional<std::string> dictUrl;      // none: nothing to schedule (local file)
  std::optional<std::string> oldNamesUrl;
  std::vector<std::string> labelUrls;      // empty: no label texts to load later
  bool deepQuery = false;                  // a query waits in the address fragment
};

// The separate data files grouped by loading step: ten together, then eleven one at a time.
const std::vector<std::vector<const DataFile*>>& dataFileSteps();

Plan plan(const PageFacts& facts);

PageFacts readFacts(const rapidjson::Value& v);
std::string write(const Plan& p);

// True when the fragment holds a "q=" parameter (at its start or after "&").
bool hasQueryParam(std::string hash);

}  // namespace tivra::boot
