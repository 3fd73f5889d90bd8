// Many fixed strings looked for at once: every place where one of them occurs in a text, found by
// looking up the text's bytes at each place in a table of the strings' first bytes, so the work
// grows with the text's length and not with the number of strings times that length.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tivra {

class NeedleSet {
 public:
  // The id of a non-empty string (the same id for a string added again; ids count from 0).
  uint32_t add(std::string_view needle);
  std::optional<uint32_t> id(std::string_view needle) const;
  size_t size() const { return needles_.size(); }
  const std::string& needle(uint32_t id) const { return needles_[id]; }

  // fn(id, at) for every string that occurs in hay at byte offset at, place by place; stops when
  // fn answers true. Answers whether it stopped.
  template <class Fn>
  bool scan(std::string_view hay, Fn fn) const {
    for (size_t at = 0; at < hay.size(); ++at)
      if (scanAt(hay, at, fn)) return true;
    return false;
  }
  // The same for the strings beginning exactly at byte offset at.
  template <class Fn>
  bool scanAt(std::string_view hay, size_t at, Fn fn) const {
    const size_t left = hay.size() - at;
    for (size_t head = 1; head <= 3 && head <= left; ++head) {
      auto b = byHead_.find(headKey(hay.substr(at), head));
      if (b == byHead_.end()) continue;
      for (uint32_t i : b->second)
        if (needles_[i].size() <= left && hay.compare(at, needles_[i].size(), needles_[i]) == 0 && fn(i, at)) return true;
    }
    return false;
  }
  // Marks of which strings occur anywhere in hay, by id.
  std::vector<uint8_t> present(std::string_view hay) const;

 private:
  // The first n bytes (1 to 3) with n itself: strings of one and two bytes are their own heads,
  // longer ones are listed under their first three bytes.
  static uint32_t headKey(std::string_view s, size_t n) {
    uint32_t k = static_cast<uint32_t>(n);
    for (size_t i = 0; i < n; ++i) k = (k << 8) | static_cast<unsigned char>(s[i]);
    return k;
  }
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::vector<std::string> needles_;
  std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> ids_;
  std::unordered_map<uint32_t, std::vector<uint32_t>> byHead_;
};

}  // namespace tivra
