// NameTable: sorted prefix lookups and pair postings for substring lookups.
#include "lib/search/nametable.h"

#include <algorithm>
#include <utility>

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
uint16_t twoBytes(std::string_view s) {
  return static_cast<uint16_t>((static_cast<unsigned char>(s[0]) << 8) | static_cast<unsigned char>(s[1]));
}

// Calls fn(key) for each pair of neighbouring code points of s.
template <class Fn>
void eachPair(std::string_view s, Fn fn) {
  char32_t prev = 0;
  bool first = true;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (!first) fn(pairKey(prev, cp));
    prev = cp;
    first = false;
    i += n;
  }
}
// Sorts (pair, name) entries by pair, the names of a pair kept in the order they came (id order):
// a radix sort over the two code points, 14 bits a pass (a code point has at most 21), each pass
// skipped when every entry has the same digit there. A comparison sort moved each entry about
// twenty times; this moves it at most three.
void sortByPairKeepingIds(std::vector<std::pair<uint64_t, uint32_t>>& v) {
  constexpr int kBits = 14;
  constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;
  // the pair's two code points side by side in 42 bits, in the same order as the key
  auto packed = [](uint64_t k) { return ((k >> 32) << 21) | (k & 0x1FFFFF); };
  std::vector<std::pair<uint64_t, uint32_t>> out(v.size());
  std::vector<uint32_t> count(size_t{1} << kBits);
  for (int shift = 0; shift < 42; shift += kBits) {
    std::fill(count.begin(), count.end(), 0);
    for (const auto& e : v) ++count[(packed(e.first) >> shift) & kMask];
    if (!v.empty() && count[(packed(v[0].first) >> shift) & kMask] == v.size()) continue;
    uint32_t at = 0;
    for (uint32_t& c : count) at += std::exchange(c, at);
    for (const auto& e : v) out[count[(packed(e.first) >> shift) & kMask]++] = e;
    v.swap(out);
  }
}
}  // namespace

uint32_t* NameTable::slot(std::string_view name) {
  size_t mask = slots_.size() - 1;
  for (size_t i = std::hash<std::string_view>()(name) & mask;; i = (i + 1) & mask)
    if (slots_[i] == kEmpty || this->name(slots_[i]) == name) return &slots_[i];
}

void NameTable::growSlots() {
  std::vector<uint32_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, kEmpty);
  for (uint32_t id : old)
    if (id != kEmpty) *slot(name(id)) = id;
}

uint32_t NameTable::add(std::string_view name) {
  if ((chars_.size() + 1) * 2 > slots_.size()) growSlots();
  uint32_t* s = slot(name);
  if (*s != kEmpty) return *s;
  uint32_t id = static_cast<uint32_t>(chars_.size());
  text_.append(name);
  start_.push_back(static_cast<uint32_t>(text_.size()));
  chars_.push_back(static_cast<uint32_t>(charCount(name)));
  longest_ = std::max<size_t>(longest_, chars_.back());
  *s = id;
  finished_ = false;
  return id;
}

void NameTable::finish() {
  while (!finishStep()) {
  }
}

bool NameTable::finishStep() {
  constexpr uint32_t kNamesAPiece = 2000;
  Finishing& f = finishing_;
  const uint32_t n = static_cast<uint32_t>(size());
  switch (f.stage) {
    case 0: {  // the sorted order, and the runs of names sharing their first two bytes
      sortNames();
      byTwoBytes_.clear();
      for (uint32_t i = 0; i < n; ++i) {
        std::string_view nm = name(sorted_[i]);
        if (nm.size() < 2) continue;
        auto [it, added] = byTwoBytes_.try_emplace(twoBytes(nm), i, i + 1);
        if (!added) it->second.second = i + 1;
      }
      // room for every name's pairs at once (a name of c characters has at most c - 1)
      size_t most = 0;
      for (uint32_t c : chars_) most += c > 0 ? c - 1 : 0;
      f.seen.reserve(most);
      f.stage = 1;
      return false;
    }
    case 1: {  // each name under each of its pairs, in id order (a pair twice in a name: twice, for now)
      const uint32_t end = std::min(n, f.next + kNamesAPiece);
      for (uint32_t i = f.next; i < end; ++i) eachPair(name(i), [&](uint64_t k) { f.seen.emplace_back(k, i); });
      f.next = end;
      if (end == n) f.stage = 2;
      return false;
    }
    case 2:
      sortByPairKeepingIds(f.seen);
      f.stage = 3;
      return false;
    default: {  // the postings laid out
      const auto& seen = f.seen;
      pairKeys_.clear();
      pairStart_.clear();
      pairNames_.clear();
      pairNames_.reserve(seen.size());
      for (size_t i = 0; i < seen.size(); ++i) {
        if (i == 0 || seen[i].first != seen[i - 1].first) {
          pairKeys_.push_back(seen[i].first);
          pairStart_.push_back(static_cast<uint32_t>(pairNames_.size()));
        } else if (seen[i].second == seen[i - 1].second) {
          continue;  // the same pair again in the same name: the sort kept them side by side
        }
        pairNames_.push_back(seen[i].second);
      }
      pairStart_.push_back(static_cast<uint32_t>(pairNames_.size()));
      text_.shrink_to_fit();
      start_.shrink_to_fit();
      chars_.shrink_to_fit();
      finishing_ = Finishing{};
      finished_ = true;
      return true;
    }
  }
}

void NameTable::sortNames() {
  // Compared first by their first eight bytes as one number (most names differ there), by the whole
  // name only where those are equal: the same order as comparing the names, with far fewer reads of
  // the text.
  const uint32_t n = static_cast<uint32_t>(size());
  std::vector<std::pair<uint64_t, uint32_t>> keyed(n);
  for (uint32_t i = 0; i < n; ++i) {
    std::string_view nm = name(i);
    uint64_t k = 0;
    for (size_t b = 0; b < 8; ++b) k = (k << 8) | (b < nm.size() ? static_cast<unsigned char>(nm[b]) : 0u);
    keyed[i] = {k, i};
  }
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : name(a.second) < name(b.second);
  });
  sorted_.resize(n);
  for (uint32_t i = 0; i < n; ++i) sorted_[i] = keyed[i].second;
}

bool NameTable::find(std::string_view name, uint32_t* id) const {
  if (slots_.empty()) return false;
  uint32_t s = *const_cast<NameTable*>(this)->slot(name);
  if (s == kEmpty) return false;
  if (id) *id = s;
  return true;
}

void NameTable::withPrefix(std::string_view w, const std::function<void(uint32_t)>& fn) const {
  auto lo = std::lower_bound(sorted_.begin(), sorted_.end(), w,
                             [&](uint32_t id, std::string_view v) { return name(id) < v; });
  for (auto it = lo; it != sorted_.end(); ++it) {
    if (name(*it).substr(0, w.size()) != w) break;
    fn(*it);
  }
}

void NameTable::within(std::string_view w, size_t minChars, const std::function<void(uint32_t)>& fn) const {
  std::vector<size_t> at;  // byte offset of each character, then the end
  for (size_t i = 0; i < w.size(); ++i)
    if ((static_cast<unsigned char>(w[i]) & 0xC0) != 0x80) at.push_back(i);
  at.push_back(w.size());
  const size_t n = at.size() - 1;
  for (size_t a = 0; a < n; ++a) {
    // The sorted names beginning with w's part from a, narrowed one character at a time: the
    // part itself, when it is a name, is the first of them.
    auto lo = sorted_.begin(), hi = sorted_.end();
    if (at[a + 1] - at[a] >= 2 && finished_) {
      // Every part from a begins with the same two bytes, and so does every name equal to one.
      auto run = byTwoBytes_.find(twoBytes(w.substr(at[a])));
      if (run == byTwoBytes_.end()) continue;
      lo = sorted_.begin() + run->second.first;
      hi = sorted_.begin() + run->second.second;
    }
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
  if (codePoints(w).size() < 2 || !finished_) {
    for (uint32_t i = 0; i < size(); ++i) {
      size_t at = name(i).find(w);
      if (at != std::string_view::npos) fn(i, at);
    }
    return;
  }
  std::span<const uint32_t> best;
  bool any = false, missing = false;
  eachPair(w, [&](uint64_t k) {
    if (missing) return;
    auto it = std::lower_bound(pairKeys_.begin(), pairKeys_.end(), k);
    if (it == pairKeys_.end() || *it != k) {
      missing = true;  // no name holds this pair
      return;
    }
    size_t p = static_cast<size_t>(it - pairKeys_.begin());
    std::span<const uint32_t> list(pairNames_.data() + pairStart_[p], pairStart_[p + 1] - pairStart_[p]);
    if (!any || list.size() < best.size()) best = list;
    any = true;
  });
  if (missing) return;
  for (uint32_t i : best) {
    size_t at = name(i).find(w);
    if (at != std::string_view::npos) fn(i, at);
  }
}

}  // namespace tivra
