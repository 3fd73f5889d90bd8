// The update log: one appended line per update event in "update.log" of the data directory.
// Writing never fails towards the caller; every error ends the attempt silently.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tivra::update {

// Fixed part of every line: the host's version as this build writes it.
inline constexpr std::string_view kLogVersionTag = "v0.6.5";
inline constexpr const char* kUpdateLogName = "update.log";

// The line as written: time, " v0.6.5 ", message, line feed.
std::string updateLogLine(uint64_t unixSecs, std::string_view message);

// Creates dataDir with its parents when missing, then appends the line in one write to
// dataDir/update.log (created when missing, never truncated). No data directory: nothing written.
void appendUpdateLog(const std::optional<std::filesystem::path>& dataDir, uint64_t unixSecs,
                     std::string_view message);

}  // namespace tivra::update
