// Recognising an update package by its first bytes, and the installer switches of each install mode.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::update {

enum class PackageKind { Exe, Msi, Zip, Elf, Script };

inline constexpr const char* kInvalidPackage = "invalid updater binary format";

// "MZ" executable installer, D0 CF 11 E0 A1 B1 1A E1 installer database, "PK\3\4" zip,
// "\x7fELF" executable, "#!" script; nullopt for anything else.
std::optional<PackageKind> packageKind(std::string_view bytes);

// Whether this platform can start a package of that kind (Windows: Exe, Msi, Zip; Linux: Elf, Script).
bool startableHere(PackageKind kind);

// Switches handed to the installer for an install mode ("passive", "quiet", "basicUi").
std::vector<std::string> installModeArgs(PackageKind kind, std::string_view mode);

}  // namespace tivra::update
