// Package kinds and install-mode switches.
#include "package_kind.h"

namespace tivra::update {

// Sorts a package by its leading bytes, tells which kinds this build can start and supplies the
// matching installer switches. The three functions share no state: the kind that packageKind finds
// is what the other two take. Input shorter than a pattern simply fails to match, as substr
// clamps, so empty input gives nullopt.
std::optional<PackageKind> packageKind(std::string_view b) {
  using namespace std::string_view_literals;
  if (b.substr(0, 2) == "MZ"sv) return PackageKind::Exe;
  if (b.substr(0, 8) == "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv) return PackageKind::Msi;
  if (b.substr(0, 4) == "PK\x03\x04"sv) return PackageKind::Zip;
  // The literal is split because E is a hex digit and would otherwise join the \x7F escape.
  if (b.substr(0, 4) == "\x7F" "ELF"sv) return PackageKind::Elf;
  if (b.substr(0, 2) == "#!"sv) return PackageKind::Script;
  return std::nullopt;
}

bool startableHere(PackageKind kind) {
#if defined(_WIN32)
  return kind == PackageKind::Exe || kind == PackageKind::Msi || kind == PackageKind::Zip;
#else
  return kind == PackageKind::Elf || kind == PackageKind::Script;
#endif
}

std::vector<std::string> installModeArgs(PackageKind kind, std::string_view mode) {
  switch (kind) {
    case PackageKind::Exe:
    case PackageKind::Zip:
      if (mode == "passive") return {"/P", "/R"};
      if (mode == "quiet") return {"/S", "/R"};
      // A mode other than the two above, basicUi included, adds no switches.
      return {};
    case PackageKind::Msi:
      if (mode == "passive") return {"/passive"};
      if (mode == "quiet") return {"/quiet"};
      return {};
    case PackageKind::Elf:
    case PackageKind::Script:
      if (mode == "passive") return {"--passive"};
      if (mode == "quiet") return {"--quiet"};
      return {};
  }
  return {};
}

}  // namespace tivra::update
