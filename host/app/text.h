// Small text helpers of the host over UTF-8: trimming by the Unicode White_Space property
// and counting code points.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tivra::host {

// Removes characters with the White_Space property from both ends.
std::string trim_white_space(std::string_view text);
// Number of Unicode code points (not bytes, not UTF-16 units).
size_t code_points(std::string_view text);

}  // namespace tivra::host
