// Start-up decisions of the page: data source, data file order, late file addresses.
#include "app/bootplan.h"

#include <cmath>

#include "lib/text/jsnum.h"
#include "lib/data/json.h"

namespace tivra::boot {

// The list is built on the first call and then reused. It holds pointers to the elements of
// dataFiles(), so those elements must stay in place for as long as a plan uses them.
const std::vector<std::vector<const DataFile*>>& dataFileSteps() {
  static const std::vector<std::vector<const DataFile*>> steps = [] {
    std::vector<std::vector<const DataFile*>> out;
    int last = -1;
    for (const DataFile& f : dataFiles()) {
      // A new group opens whenever the step differs from that of the file before. Files of one
      // step must therefore stand next to each other: steps 0, 0, 1 give two groups, but 0, 1, 0
      // would give three.
      if (out.empty() || f.step != last) out.emplace_back();
      last = f.step;
      out.back().push_back(&f);
    }
    return out;
  }();
  return steps;
}

// A match counts only at the start or right after "&", so "#a=1&q=x" is true and "#seq=3" is
// false. The search goes on after a rejected match, because a real parameter may follow it.
bool hasQueryParam(std::string hash) {
  if (!hash.empty() && hash[0] == '#') hash.erase(0, 1);
  for (size_t at = hash.find("q="); at != std::string::npos; at = hash.find("q=", at + 1))
    if (at == 0 || hash[at - 1] == '&') return true;
  return false;
}

// The sources are tried in a fixed order: inline data, compressed inline data, core file, separate
// files. A page opened from disk skips the core file and gets no late file addresses.
Plan plan(const PageFacts& f) {
  Plan p;
  const bool localFile = f.protocol == "file:";
  if (f.inlineData) {
    p.source = Source::Inline;
  } else if (f.inlineGz) {
    p.source = Source::InlineGz;
  } else if (!localFile && f.coreUrl && !f.coreUrl->empty()) {
    p.source = Source::CoreFile;
    p.coreUrl = *f.coreUrl;
    double size = f.coreSize ? jsNumber(*f.coreSize) : 0;
    // A size that is absent, not finite, zero or negative becomes 0, which the plan reads as
    // unknown.
    p.coreSize = std::isfinite(size) && size > 0 ? size : 0;
  } else {
    p.source = Source::Files;
    p.steps = dataFileSteps();
  }
  if (!localFile) {
    p.dictUrl = f.dictMeta && !f.dictMeta->empty() ? *f.dictMeta : std::string("./dict.json");
    std::string old = *p.dictUrl;
    // Only the file name is swapped, so a folder or query stays: "./dict.json?v=2" gives
    // "./brands_extra.json?v=2". An address without that name is used unchanged for both files.
    if (size_t at = old.find("dict.json"); at != std::string::npos) old.replace(at, 9, "brands_extra.json");
    p.oldNamesUrl = old;
    if (f.labelsMeta) {
      const std::string& s = *f.labelsMeta;
      // Splits on spaces and skips empty pieces, so double or trailing spaces add no address.
      // Setting i past the end after the last piece is what ends the loop.
      for (size_t i = 0; i <= s.size();) {
        size_t sp = s.find(' ', i);
        if (sp == std::string::npos) sp = s.size();
        if (sp > i) p.labelUrls.push_back(s.substr(i, sp - i));
        i = sp + 1;
      }
    }
  }
  p.deepQuery = hasQueryParam(f.hash);
  return p;
}

PageFacts readFacts(const rapidjson::Value& v) {
  PageFacts f;
  // A missing protocol becomes empty text, which plan() treats as a page that is not a local file.
  f.protocol = json::str(v, "protocol").value_or("");
  f.inlineData = json::isTrue(v, "inlineData");
  f.inlineGz = json::isTrue(v, "inlineGz");
  f.coreUrl = json::str(v, "coreUrl");
  f.coreSize = json::str(v, "coreSize");
  f.dictMeta = json::str(v, "dictMeta");
  f.labelsMeta = json::str(v, "labelsMeta");
  f.hash = json::str(v, "hash").value_or("");
  return f;
}

namespace {
const char* sourceName(Source s) {
  switch (s) {
    case Source::Inline: return "inline";
    case Source::InlineGz: return "inlineGz";
    case Source::CoreFile: return "core";
    case Source::Files: return "files";
  }
  return "files";
}
// An absent address is written as a JSON null, which keeps it apart from an empty string.
std::string optText(const std::optional<std::string>& s) { return s ? json::quote(*s) : "null"; }
}  // namespace

std::string write(const Plan& p) {
  std::string out = "{\"source\":\"" + std::string(sourceName(p.source)) + "\"";
  // The core fields are written only for the core source; the remaining keys are always present,
  // with empty lists or null where the plan has nothing.
  if (p.source == Source::CoreFile)
    out += ",\"coreUrl\":" + json::quote(p.coreUrl) + ",\"coreSize\":" + json::number(p.coreSize);
  out += ",\"steps\":[";
  for (size_t i = 0; i < p.steps.size(); ++i) {
    if (i) out += ',';
    out += '[';
    for (size_t j = 0; j < p.steps[i].size(); ++j) {
      const DataFile& d = *p.steps[i][j];
      if (j) out += ',';
      out += "{\"key\":" + json::quote(d.key) + ",\"path\":" + json::quote(std::string("./") + d.path) +
             ",\"required\":" + (d.required ? "true" : "false") + "}";
    }
    out += ']';
  }
  out += "],\"dictUrl\":" + optText(p.dictUrl) + ",\"oldNamesUrl\":" + optText(p.oldNamesUrl) + ",\"labelUrls\":[";
  for (size_t i = 0; i < p.labelUrls.size(); ++i) out += (i ? "," : "") + json::quote(p.labelUrls[i]);
  out += "],\"deepQuery\":" + std::string(p.deepQuery ? "true" : "false") + "}";
  return out;
}

}  // namespace tivra::boot
