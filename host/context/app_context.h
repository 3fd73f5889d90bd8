// The application context: identity and version, update settings, the embedded files, the
// permission table and the scripts injected into every page. Built once at start-up.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/embedded.h"
#include "platform/platform.h"

namespace tivra::host {

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // HTTPS addresses of the release description
  std::string pubkey;                  // base64 of a minisign public-key text
  std::string install_mode = "passive";
};

struct AppContext {
  std::string product_name = "Tivra";
  std::string version = "0.6.5";
  SemVer semver;
  std::string identifier = "kr.omsel.desktop";
  std::string package_name = "om-sel";
  std::string description;
  UpdaterSettings updater;
  EmbeddedFiles files;
  std::vector<std::string> injected_scripts;
  std::optional<RgbaImage> default_icon;
};

// Parses "major.minor.patch"; none when the text has another form.
std::optional<SemVer> parse_semver(const std::string& text);
// The text of the injected bridge object.
const std::string& bridge_script();
std::shared_ptr<const AppContext> build_application_context(const EmbeddedFiles& files);

// An icon's pixels turned into straight RGBA: from top-down BGRA colour pixels, and when every
// alpha byte is 0, alpha taken from the mask (opaque where the mask pixel's first byte is 0).
RgbaImage icon_to_rgba(const std::vector<uint8_t>& bgra, const std::vector<uint8_t>& mask_bgra, uint32_t width,
                       uint32_t height);

}  // namespace tivra::host
