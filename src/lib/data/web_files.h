// The web site's data files, made from the data folder's files: the core file (every start-up file in
// one object, the label file cut down to its dosage texts) and the whole label file in parts, so that
// the first screen waits for a few megabytes and the licensed texts come later.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace tivra {

struct WebFiles {
  std::string core;                     // one object whose members are AppData's (readAppDataBundle)
  std::vector<std::string> labelParts;  // the label file in parts; none without a usable label file
  std::string error;                    // set on failure: names the file and the cause
  bool ok() const { return error.empty(); }
};

// From the data files' texts by key ("drugs", "labels", ...). A required file that is missing or
// malformed fails; an optional one that is malformed is left out, as the page's loading leaves it.
// The core file's `labels` keeps the label file's metadata and drugs with only the texts their
// products' dosage ("ud") names: the dose tables read from it are those of the whole file. The parts
// (at most `parts`, cut between texts at about equal sizes) hold the whole text store; the first
// also carries the metadata and the drugs.
WebFiles webFiles(const std::map<std::string, std::string>& files, size_t parts = 2);

}  // namespace tivra
