// A table of normalised names built once, answering per keystroke without a full scan: names equal
// to a word, names beginning with it (binary search over the sorted names) and names containing it
// (the posting list of the word's rarest pair of neighbouring characters, then a check).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tivra {

class NameTable {
 public:
  // The id of the name (the same id for a name added again).
  uint32_t add(std::string_view name);
  // Builds the sorted order and the pair postings; call once after the last add.
  void finish();

  size_t size() const { return names_.size(); }
  const std::string& name(uint32_t id) const { return names_[id]; }
  // Characters (code points) of a name.
  uint32_t chars(uint32_t id) const { return chars_[id]; }
  bool find(std::string_view name, uint32_t* id) const;

  // Every name beginning with w (w itself included).
  void withPrefix(std::string_view w, const std::function<void(uint32_t)>& fn) const;
  // Every name containing w, with the byte offset of w's first occurrence; w of two or more
  // characters uses the postings, a shorter one scans.
  void containing(std::string_view w, const std::function<void(uint32_t, size_t)>& fn) const;
  // Every name that w contains as a part of at least minChars characters other than w itself, once
  // per occurrence. Only parts up to the longest name are looked up, so the work grows with w's
  // length times that of the longest name, never with the square of w's length.
  void within(std::string_view w, size_t minChars, const std::function<void(uint32_t)>& fn) const;
  // Characters of the longest name.
  size_t longest() const { return longest_; }

 private:
  // Looks names up by view, without a copy.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> names_;
  std::vector<uint32_t> chars_;
  size_t longest_ = 0;
  std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> ids_;
  std::vector<uint32_t> sorted_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> pairs_;
  bool finished_ = false;
};

// Code points of UTF-8 text.
std::vector<char32_t> codePoints(std::string_view s);
// Number of code points.
size_t charCount(std::string_view s);

}  // namespace tivra
