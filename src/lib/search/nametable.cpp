// NameTable: sorted prefix lookups and pair postings for substring lookups.
#include "lib/search/nametable.h"

#include <algorithm>

namespace tivra {

std::vector<char32_t> codePoints(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

size_t charCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

namespace {
uint64_t pairKey(char32_t a, char32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
}  // namespace

uint32_t NameTable::add(std::string_view name) {
  auto it = ids_.find(name);
  if (it != ids_.end()) return it->second;
  uint32_t id = static_cast<uint32_t>(names_.size());
  names_.emplace_back(name);
  chars_.push_back(static_cast<uint32_t>(charCount(name)));
  longest_ = std::max<size_t>(longest_, chars_.back());
  ids_.emplace(std::string(name), id);
  finished_ = false;
  return id;
}

void NameTable::finish() {
  sorted_.resize(names_.size());
  for (uint32_t i = 0; i < names_.size(); ++i) sorted_[i] = i;
  std::sort(sorted_.begin(), sorted_.end(), [&](uint32_t a, uint32_t b) { return names_[a] < names_[b]; });
  pairs_.clear();
  for (uint32_t i = 0; i < names_.size(); ++i) {
    std::vector<char32_t> cps = codePoints(names_[i]);
    for (size_t k = 0; k + 1 < cps.size(); ++k) {
      auto& list = pairs_[pairKey(cps[k], cps[k + 1])];
      if (list.empty() || list.back() != i) list.push_back(i);
    }
  }
  finished_ = true;
}

bool NameTable::find(std::string_view name, uint32_t* id) const {
  auto it = ids_.find(name);
  if (it == ids_.end()) return false;
  if (id) *id = it->second;
  return true;
}

void NameTable::withPrefix(std::string_view w, const std::function<void(uint32_t)>& fn) const {
  auto lo = std::lower_bound(sorted_.begin(), sorted_.end(), w,
                             [&](uint32_t id, std::string_view v) { return std::string_view(names_[id]) < v; });
  for (auto it = lo; it != sorted_.end(); ++it) {
    std::string_view n = names_[*it];
    if (n.substr(0, w.size()) != w) break;
    fn(*it);
  }
}

void NameTable::within(std::string_view w, size_t minChars, const std::function<void(uint32_t)>& fn) const {
  std::vector<size_t> at;  // byte offset of each character, then the end
  for (size_t i = 0; i < w.size(); ++i)
    if ((static_cast<unsigned char>(w[i]) & 0xC0) != 0x80) at.push_back(i);
  at.push_back(w.size());
  const size_t n = at.size() - 1;
  auto name = [&](uint32_t id) { return std::string_view(names_[id]); };
  for (size_t a = 0; a < n; ++a) {
    // The sorted names beginning with w's part from a, narrowed one character at a time: the
    // part itself, when it is a name, is the first of them.
    auto lo = sorted_.begin(), hi = sorted_.end();
    for (size_t b = a + 1; b <= n && b - a <= longest_ && lo != hi; ++b) {
      std::string_view part = w.substr(at[a], at[b] - at[a]);
      lo = std::lower_bound(lo, hi, part, [&](uint32_t id, std::string_view v) { return name(id) < v; });
      hi = std::partition_point(lo, hi, [&](uint32_t id) { return name(id).substr(0, part.size()) == part; });
      if (lo != hi && name(*lo) == part && b - a >= minChars && !(a == 0 && b == n)) fn(*lo);
    }
  }
}

void NameTable::containing(std::string_view w, const std::function<void(uint32_t, size_t)>& fn) const {
  if (w.empty()) return;
  std::vector<char32_t> cps = codePoints(w);
  if (cps.size() < 2 || !finished_) {
    for (uint32_t i = 0; i < names_.size(); ++i) {
      size_t at = names_[i].find(w);
      if (at != std::string::npos) fn(i, at);
    }
    return;
  }
  const std::vector<uint32_t>* best = nullptr;
  for (size_t k = 0; k + 1 < cps.size(); ++k) {
    auto it = pairs_.find(pairKey(cps[k], cps[k + 1]));
    if (it == pairs_.end()) return;  // no name holds this pair
    if (!best || it->second.size() < best->size()) best = &it->second;
  }
  for (uint32_t i : *best) {
    size_t at = names_[i].find(w);
    if (at != std::string::npos) fn(i, at);
  }
}

}  // namespace tivra
