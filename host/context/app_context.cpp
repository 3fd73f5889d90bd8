// Building the application context from constants and the embedded files.
#include "context/app_context.h"

#include <cstdio>

#ifndef TIVRA_UPDATE_ENDPOINT
// Assembles the application context from constants and the embedded files, and converts icon
// pixels to RGBA. The update endpoint and key given here apply only when the build does not define
// its own. The context is filled in once and then shared as const.
#define TIVRA_UPDATE_ENDPOINT "https://tivra.omsel.kr/download/latest.json"
#endif
#ifndef TIVRA_UPDATE_PUBKEY
#define TIVRA_UPDATE_PUBKEY ""
#endif

namespace tivra::host {

std::optional<SemVer> parse_semver(const std::string& text) {
  SemVer v;
  int used = 0;
  // %n stores the characters consumed and is not counted in the result. "0.6.5" uses 5 of 5;
  // "0.6.5-rc" uses 5 of 8 and is refused.
  if (std::sscanf(text.c_str(), "%u.%u.%u%n", &v.major, &v.minor, &v.patch, &used) != 3 ||
      size_t(used) != text.size())
    return std::nullopt;
  return v;
}

std::shared_ptr<const AppContext> build_application_context(const EmbeddedFiles& files) {
  auto ctx = std::make_shared<AppContext>();
  // The version text must parse, since the optional is dereferenced without a test.
  ctx->semver = *parse_semver(ctx->version);
  ctx->description = "응급실 의사를 위한 약물 용량과 응급 카드를 바로 찾아 주는 데스크톱 도구";
  ctx->updater.endpoints = {TIVRA_UPDATE_ENDPOINT};
  ctx->updater.pubkey = TIVRA_UPDATE_PUBKEY;
  ctx->updater.install_mode = "passive";
  ctx->files = files;
  ctx->injected_scripts = {bridge_script()};
  return ctx;
}

RgbaImage icon_to_rgba(const std::vector<uint8_t>& bgra, const std::vector<uint8_t>& mask, uint32_t width,
                       uint32_t height) {
  RgbaImage img;
  img.width = width;
  img.height = height;
  img.rgba = bgra;
  size_t n = size_t(width) * height;
  if (img.rgba.size() < n * 4) img.rgba.resize(n * 4, 0);
  bool all_clear = true;
  for (size_t i = 0; i < n; ++i)
    if (img.rgba[i * 4 + 3] != 0) all_clear = false;
  // A pixel past the mask's end becomes transparent.
  if (all_clear)
    for (size_t i = 0; i < n; ++i) img.rgba[i * 4 + 3] = (i * 4 < mask.size() && mask[i * 4] == 0) ? 255 : 0;
  for (size_t i = 0; i < n; ++i) std::swap(img.rgba[i * 4], img.rgba[i * 4 + 2]);
  return img;
}

}  // namespace tivra::host
