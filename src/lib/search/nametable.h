// A table of normalised names built once, answering per keystroke without a full scan: names equal
// to a word, names beginning with it (binary search over the sorted names) and names containing it
// (the posting list of the word's rarest pair of neighbouring characters, then a check). The names
// sit one after another in one text and the postings in flat lists, so a table of tens of thousands
// of names is a few allocations.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tivra {

class NameTable {
 public:
  // The id of the name (the same id for a name added again).
  uint32_t add(std::string_view name);
  // Builds the sorted order and the pair postings; call once after the last add.
  void finish();
  // The same a piece at a time (each a few thousand names' worth): true once finished.
  bool finishStep();

  size_t size() const { return chars_.size(); }
  std::string_view name(uint32_t id) const {
    return std::string_view(text_).substr(start_[id], start_[id + 1] - start_[id]);
  }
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
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  uint32_t* slot(std::string_view name);  // the id's slot of a name in the open-addressed id table
  void growSlots();
  void sortNames();  // sorted_: every id in the order of its name's bytes

  std::string text_;                  // every name, one after another
  std::vector<uint32_t> start_{0};    // where name i begins in text_; one more entry than names
  std::vector<uint32_t> chars_;
  size_t longest_ = 0;
  std::vector<uint32_t> slots_;       // ids by the hash of their name, linear probing
  std::vector<uint32_t> sorted_;
  // The run of sorted names beginning with each pair of first bytes: where `within` starts its
  // narrowing for a part of two or more bytes instead of searching the whole table.
  std::unordered_map<uint16_t, std::pair<uint32_t, uint32_t>> byTwoBytes_;
  std::vector<uint64_t> pairKeys_;    // sorted pairs of neighbouring characters
  std::vector<uint32_t> pairStart_;   // where each pair's names begin in pairNames_
  std::vector<uint32_t> pairNames_;   // the names holding each pair, in id order
  bool finished_ = false;
  // finish() under way: the next piece, and the (pair, name) list being gathered
  struct Finishing {
    int stage = 0;
    uint32_t next = 0;
    std::vector<std::pair<uint64_t, uint32_t>> seen;
  };
  Finishing finishing_;
};

// Lists of values by id, kept flat: values are added for ids in any order and each id's list keeps
// the order its values came in.
template <class T>
class Postings {
 public:
  void add(uint32_t id, T v) { pending_.emplace_back(id, v); }
  // Lays the lists out for ids 0 to n - 1 (ids never added have empty lists).
  void finish(size_t n) {
    start_.assign(n + 1, 0);
    for (auto& [id, v] : pending_) ++start_[id + 1];
    for (size_t i = 0; i < n; ++i) start_[i + 1] += start_[i];
    values_.resize(pending_.size());
    std::vector<uint32_t> at(start_.begin(), start_.end() - 1);
    for (auto& [id, v] : pending_) values_[at[id]++] = v;
    std::vector<std::pair<uint32_t, T>>().swap(pending_);
  }
  size_t size() const { return start_.empty() ? 0 : start_.size() - 1; }
  std::span<const T> operator[](uint32_t id) const {
    return std::span<const T>(values_.data() + start_[id], start_[id + 1] - start_[id]);
  }

 private:
  std::vector<std::pair<uint32_t, T>> pending_;
  std::vector<uint32_t> start_;
  std::vector<T> values_;
};

// Code points of UTF-8 text.
std::vector<char32_t> codePoints(std::string_view s);
// Number of code points.
size_t charCount(std::string_view s);

}  // namespace tivra
