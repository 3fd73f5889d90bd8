// The update service over HTTPS, minisign and the platform's installer start.
#include "updater.h"

#include <strings.h>

#include "http_status.h"
#include "minisign.h"
#include "release.h"

namespace tivra::update {
namespace {

// Implements the update client: the factory vets the endpoints, check turns the first readable
// release description into a record, and download, verify and install work from that record. The
// record carries a copy of the settings, so the later steps use the same headers, limits and key
// as the check did. The steps are separate calls, and downloadAndInstall is what puts them in the
// required order.
HttpsOptions optionsFor(const UpdateSettings& s, uint64_t maxBytes) {
  HttpsOptions o;
  o.caFile = s.caFile;
  o.connectTimeoutSecs = s.connectTimeoutSecs;
  o.stallTimeoutSecs = s.stallTimeoutSecs;
  o.maxBodyBytes = maxBytes;
  o.userAgent = updaterUserAgent(s);
  return o;
}

bool isSuccess(long status) { return status >= 200 && status <= 299; }

class HttpUpdater final : public Updater {
 public:
  HttpUpdater(UpdateSettings settings, InstallerStarter& starter)
      : settings_(std::move(settings)), starter_(starter) {}

  Result<std::optional<UpdateRecord>> check() override {
    auto current = parseSemVer(settings_.currentVersion);
    if (!current) return Err{"the running version `" + settings_.currentVersion + "` is not a semantic version"};
    std::optional<Release> release;
    // Also the final answer when the endpoints reply only with statuses outside 200 to 299, since
    // those leave lastError as it was.
    std::string lastError = kInvalidRelease;
    for (auto& url : settings_.endpoints) {
      auto got = httpsGet(url, settings_.headers, "application/json",
                          optionsFor(settings_, settings_.maxDescriptionBytes));
      if (!got) {
        lastError = got.error();
        continue;
      }
      // A 204 settles the whole check; the remaining endpoints are not asked.
      if (got->status == 204) return std::optional<UpdateRecord>();  // the endpoint says: nothing new
      if (!isSuccess(got->status)) continue;
      auto read = readRelease(got->body);
      if (!read) {
        lastError = read.error();
        continue;
      }
      release = std::move(read.value());
      // The first readable description wins even if it turns out not to be newer; later endpoints
      // serve as fallbacks, not as a search for the highest version.
      break;
    }
    if (!release) return Err{lastError};
    // Equal and older versions both count as nothing new, so a check never offers a downgrade. A
    // release that differs only in build metadata compares as 0 and is not offered either.
    if (compareSemVer(release->semver, *current) <= 0) return std::optional<UpdateRecord>();
    auto package = pickPackage(*release, platformKeys());
    if (!package) return Err{package.error()};
    UpdateRecord r;
    r.version = release->version;
    r.currentVersion = settings_.currentVersion;
    r.notes = release->notes;
    r.date = release->date;
    r.downloadUrl = package->url;
    r.signature = package->signature;
    r.settings = settings_;
    return std::optional<UpdateRecord>(std::move(r));
  }

  Result<std::string> download(const UpdateRecord& record) override {
    const auto& s = record.settings;
    auto got = httpsGet(record.downloadUrl, s.headers, "application/octet-stream", optionsFor(s, s.maxPackageBytes));
    if (!got) return Err{got.error()};
    if (!isSuccess(got->status)) return Err{downloadStatusText(got->status)};
    // Moved rather than copied, as the body may be as large as maxPackageBytes.
    return std::move(got->body);
  }

  Status verify(const UpdateRecord& record, const std::string& package) override {
    return verifyMinisign(package, record.signature, record.settings.pubkey);
  }

  // Takes the package kind from the bytes themselves, not from the URL. It does not check the
  // signature, so verify must have succeeded on the same bytes first.
  Status install(const UpdateRecord& record, const std::string& package) override {
    auto kind = packageKind(package);
    if (!kind || !startableHere(*kind)) return Err{kInvalidPackage};
    return starter_.startInstaller(package, *kind, installModeArgs(*kind, record.settings.installMode));
  }

 private:
  UpdateSettings settings_;
  InstallerStarter& starter_;
};

}  // namespace

Status downloadAndInstall(Updater& updater, const UpdateRecord& record) {
  auto package = updater.download(record);
  if (!package) return Err{package.error()};
  // Has to stay between download and install: the installer is started only for bytes whose
  // signature matched.
  Status verified = updater.verify(record, package.value());
  if (!verified) return verified;
  return updater.install(record, package.value());
}

std::string updaterUserAgent(const UpdateSettings& settings) { return "tivra-updater/" + settings.currentVersion; }

Result<std::unique_ptr<Updater>> newUpdater(const UpdateSettings& settings, InstallerStarter& starter) {
  if (settings.endpoints.empty()) return Err{kNoEndpoints};
  for (auto& url : settings.endpoints)
    if (url.size() < 8 || strncasecmp(url.c_str(), "https://", 8) != 0) return Err{kInsecureEndpoint};
  return std::unique_ptr<Updater>(std::make_unique<HttpUpdater>(settings, starter));
}

}  // namespace tivra::update
