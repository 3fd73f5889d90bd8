// NeedleSet: ids and the table of first bytes.
#include "lib/text/needles.h"

#include <algorithm>

namespace tivra {

uint32_t NeedleSet::add(std::string_view needle) {
  auto it = ids_.find(needle);
  if (it != ids_.end()) return it->second;
  uint32_t id = static_cast<uint32_t>(needles_.size());
  needles_.emplace_back(needle);
  ids_.emplace(needles_.back(), id);
  // "abcd" goes under the key of "abc", 0x03616263. An empty string gets an id but no head, so a
  // scan never reports it.
  if (!needle.empty()) byHead_[headKey(needle, std::min<size_t>(needle.size(), 3))].push_back(id);
  return id;
}

std::optional<uint32_t> NeedleSet::id(std::string_view needle) const {
  auto it = ids_.find(needle);
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

std::vector<uint8_t> NeedleSet::present(std::string_view hay) const {
  std::vector<uint8_t> out(needles_.size(), 0);
  // Answering false keeps the scan going to the end of hay, so a later string is not missed.
  scan(hay, [&](uint32_t i, size_t) {
    out[i] = 1;
    return false;
  });
  return out;
}

}  // namespace tivra
