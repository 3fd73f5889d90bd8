// Reading the release description.
#include "release.h"

#include "lib/data/json.h"

namespace tivra::update {
namespace {

// Turns the endpoint's JSON into a Release and chooses the package to download from it.
// readRelease validates the fields and collects packages through packageOf; pickPackage then
// searches them with keys such as those of platformKeys. A platform entry without url or signature
// is dropped while reading, so it shows up later as a missing platform and not as a reading error.
std::optional<PackageRef> packageOf(const json::Value& v) {
  auto url = json::str(v, "url");
  auto sig = json::str(v, "signature");
  if (!url || !sig) return std::nullopt;
  return PackageRef{*url, *sig};
}

}  // namespace

Result<Release> readRelease(std::string_view text) {
  rapidjson::Document doc;
  if (!json::parse(text, doc) || !doc.IsObject()) return Err{kInvalidRelease};
  Release r;
  auto version = json::str(doc, "version");
  if (!version) return Err{kInvalidRelease};
  auto semver = parseSemVer(*version);
  if (!semver) return Err{kInvalidRelease};
  r.version = *version;
  r.semver = std::move(*semver);
  if (auto* notes = json::get(doc, "notes")) {
    if (!notes->IsString()) return Err{kInvalidRelease};
    r.notes = json::str(notes);
  }
  if (auto* date = json::get(doc, "pub_date")) {
    auto text = json::str(date);
    if (!text || !(r.date = parseRfc3339(*text))) return Err{kInvalidRelease};
  }
  if (auto* platforms = json::get(doc, "platforms")) {
    if (!platforms->IsObject()) return Err{kInvalidRelease};
    // Set even when no entry turns out usable, so that pickPackage does not turn to the top-level
    // fields.
    r.hasPlatforms = true;
    for (auto& m : platforms->GetObject())
      if (auto p = packageOf(m.value)) r.platforms.emplace_back(m.name.GetString(), std::move(*p));
  } else {
    // May stay empty without failing the read; pickPackage reports the lack once a package is
    // wanted.
    r.single = packageOf(doc);
  }
  return r;
}

std::vector<std::string> platformKeys() {
#if defined(_WIN32)
  const std::string os = "windows", kind = "nsis";
#else
  const std::string os = "linux", kind = "appimage";
#endif
#if defined(__aarch64__)
  const std::string arch = "aarch64";
#elif defined(__i386__)
  const std::string arch = "i686";
#else
  const std::string arch = "x86_64";
#endif
  return {os + "-" + arch + "-" + kind, os + "-" + arch};
}

Result<PackageRef> pickPackage(const Release& release, const std::vector<std::string>& keys) {
  if (!release.hasPlatforms) {
    if (release.single) return *release.single;
    return Err{kInvalidRelease};
  }
  // The keys form the outer loop, so their order decides and not that of the JSON:
  // "linux-x86_64-appimage" wins over "linux-x86_64" even when listed after it.
  for (auto& key : keys)
    for (auto& [name, ref] : release.platforms)
      if (name == key) return ref;
  std::string key = keys.empty() ? std::string() : keys.back();
  return Err{"the platform `" + key + "` was not found in the response `platforms` object"};
}

}  // namespace tivra::update
