/*
 * Checks JSON text in one forward pass without building a tree or recursing: open brackets sit on
 * an explicit stack, so the scan can pause between tokens and resume. The same Scanner serves
 * three callers: JsonScan, which steps through a text in slices and may report events, checkJson,
 * which runs to the end, and jsonObjectMembers, which collects the root object's members. Keys and
 * values are passed on as views into the text with escapes left undecoded, so the text must
 * outlive them.
 */
#include "lib/data/data_check.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace tivra {
namespace {

bool isWs(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Bytes that end a plain run inside a string: the quote, the backslash and control characters.
struct StringStops {
  // Indexed by unsigned byte value; bytes from 0x80 up stay false, so UTF-8 text such as Korean
  // counts as plain.
  bool stop[256] = {};
  constexpr StringStops() {
    for (int c = 0; c < 0x20; ++c) stop[c] = true;
    stop[static_cast<unsigned char>('"')] = stop[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr StringStops kStops;

// Whether any of the eight bytes at p stops a plain run (a quote, a backslash or a control
// character): one word at a time, as long strings are mostly plain.
bool hasStop(const char* p) {
  // Subtracting sets a byte's high bit when it was below the limit, and & ~v drops bytes that had
  // it already: 0x0A - 0x20 gives 0xEA, a stop, while 0x41 - 0x20 gives 0x21. A borrow into the
  // next byte starts only at a real hit, so the yes or no stays right. XOR turns a sought
  // character into zero for the same test.
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  uint64_t v;
  // Copied because p need not be aligned; the caller makes sure that eight bytes are left.
  std::memcpy(&v, p, 8);
  auto hasZero = [&](uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
  bool below20 = ((v - kOnes * 0x20) & ~v & kHighs) != 0;
  return below20 || hasZero(v ^ (kOnes * '"')) || hasZero(v ^ (kOnes * '\\'));
}

}  // namespace

class JsonScan::Scanner {
 public:
  explicit Scanner(std::string_view s, std::vector<JsonMember>* members = nullptr, JsonEvents* events = nullptr)
      : s_(s), members_(members), ev_(events) {}

  // A budget of the whole size never pauses, so the optional is always set.
  JsonCheck run() { return *step(s_.size()); }

  // Scans on until about `bytes` more are behind; the result once the text is done.
  std::optional<JsonCheck> step(size_t bytes) {
    if (done_) return done_;
    // Comparing with what is left avoids overflow in i_ + bytes. The limit size + 1 is out of
    // reach for i_, so the end of the text is still judged: at 90 of 100 with bytes = 20 it is
    // 101.
    const size_t stopAt = bytes >= s_.size() - i_ ? s_.size() + 1 : i_ + bytes;
    for (;;) {
      // Tested between tokens only, so one long string may run well past the limit.
      if (i_ >= stopAt) return std::nullopt;
      skipWs();
      if (state_ == kKey) {
        size_t start = i_;
        if (!string()) return finish(JsonCheck::Invalid);
        // Drops both quotes: for "ab" at 0, i_ ends at 4 and the view is 2 long.
        std::string_view raw = s_.substr(start + 1, i_ - start - 2);
        // Depth 1 means a key of the root object; deeper keys must not replace it before its value
        // is done.
        if (stack_.size() == 1) key_ = raw;
        if (ev_) ev_->key(raw);
        skipWs();
        if (!eat(':')) return finish(JsonCheck::Invalid);
        state_ = kValue;
        continue;
      }
      if (state_ == kValue) {
        if (i_ >= s_.size()) return finish(JsonCheck::Invalid);
        if (stack_.size() == 1 && stack_[0] == '{') valueStart_ = i_, inMember_ = true;
        char c = s_[i_];
        if (c == '{' || c == '[') {
          ++i_;
          if (ev_) ev_->open(c);
          skipWs();
          // An empty container closes here without being pushed. After a comma this shortcut is
          // not offered, so [1,] and {"a":1,} fail.
          if (eat(c == '{' ? '}' : ']')) {
            if (ev_) ev_->close(c);
            state_ = kAfterValue;
            valueDone();
          } else {
            stack_.push_back(c);
            state_ = c == '{' ? kKey : kValue;
          }
          continue;
        }
        size_t start = i_;
        JsonScalar kind = c == '"' ? JsonScalar::String : c == 't' ? JsonScalar::True : c == 'f' ? JsonScalar::False
                          : c == 'n' ? JsonScalar::Null : JsonScalar::Number;
        bool ok = c == '"' ? string() : c == 't' ? word("true") : c == 'f' ? word("false") : c == 'n' ? word("null") : number();
        if (!ok) return finish(JsonCheck::Invalid);
        if (ev_) ev_->scalar(kind, kind == JsonScalar::String ? s_.substr(start + 1, i_ - start - 2) : s_.substr(start, i_ - start));
        // Only a null standing alone as the whole text gives JsonCheck::Null.
        if (stack_.empty() && c == 'n') rootNull_ = true;
        state_ = kAfterValue;
        valueDone();
        continue;
      }
      // after a value: the end of the text at the root, else a comma or the closing bracket
      if (stack_.empty()) {
        if (i_ != s_.size()) return finish(JsonCheck::Invalid);
        return finish(rootNull_ ? JsonCheck::Null : JsonCheck::Value);
      }
      char open = stack_.back();
      if (eat(',')) {
        state_ = open == '{' ? kKey : kValue;
      } else if (eat(open == '{' ? '}' : ']')) {
        // Popped before valueDone, so that a container held by the root object is seen at depth 1
        // and recorded whole.
        stack_.pop_back();
        if (ev_) ev_->close(open);
        valueDone();
      } else {
        return finish(JsonCheck::Invalid);
      }
    }
  }
  size_t at() const { return i_; }
  bool unpaired() const { return unpaired_; }

 private:
  // The result is kept, and later steps return it without scanning on.
  JsonCheck finish(JsonCheck r) {
    done_ = r;
    return r;
  }

  // Notes a finished member value of the root object.
  void valueDone() {
    // Elements of a root array are at depth 1 too, but inMember_ is set only under a root object.
    if (!members_ || !inMember_ || stack_.size() != 1) return;
    members_->push_back({key_, s_.substr(valueStart_, i_ - valueStart_)});
    inMember_ = false;
  }
  void skipWs() {
    while (i_ < s_.size() && isWs(s_[i_])) ++i_;
  }
  bool eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  // What follows the word is not looked at: in nullx the x is refused by the after-value state.
  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  // A string at i_: no raw control characters; escapes \" \\ \/ \b \f \n \r \t and \u with four hex digits.
  bool string() {
    if (!eat('"')) return false;
    const size_t n = s_.size();
    while (i_ < n) {
      while (i_ + 8 <= n && !hasStop(s_.data() + i_)) i_ += 8;
      while (i_ < n && !kStops.stop[static_cast<unsigned char>(s_[i_])]) ++i_;
      if (i_ >= n) return false;
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') return ++i_, true;
      if (c < 0x20) return false;
      // a backslash: one escape
      if (i_ + 1 >= n) return false;
      char e = s_[i_ + 1];
      if (e == 'u') {
        if (i_ + 6 > n) return false;
        for (size_t k = 2; k < 6; ++k)
          if (!isHex(s_[i_ + k])) return false;
        if (isHighSurrogate(i_ + 2) && !(i_ + 12 <= n && s_[i_ + 6] == '\\' && s_[i_ + 7] == 'u' && isLowSurrogate(i_ + 8)))
          unpaired_ = true;
        i_ += 6;
      } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
        i_ += 2;
      } else {
        return false;
      }
    }
    return false;
  }
  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool number() {
    eat('-');
    // A leading zero ends the integer part, so in 01 the 1 is left over and refused after the
    // value.
    if (eat('0')) {
    } else if (i_ < s_.size() && isDigit(s_[i_])) {
      while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    } else {
      return false;
    }
    if (eat('.') && !digits()) return false;
    if (eat('e') || eat('E')) {
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return true;
  }
  // The four hex digits at `at` name a high (D800-DBFF) or a low (DC00-DFFF) surrogate.
  int hexAt(size_t at) const {
    // The digits must have been checked as hex already; | 0x20 lowers a letter, so A gives 10.
    int v = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = s_[at + k];
      v = v * 16 + (isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
  }
  bool isHighSurrogate(size_t at) const { return (s_[at] | 0x20) == 'd' && hexAt(at) >= 0xD800 && hexAt(at) <= 0xDBFF; }
  bool isLowSurrogate(size_t at) const {
    for (size_t k = 0; k < 4; ++k)
      if (!isHex(s_[at + k])) return false;
    return hexAt(at) >= 0xDC00 && hexAt(at) <= 0xDFFF;
  }
  bool digits() {
    size_t start = i_;
    while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    // False when no digit was read, which refuses 1. and 1e.
    return i_ > start;
  }

  std::string_view s_;
  size_t i_ = 0;
  std::string stack_;  // the open brackets, innermost last
  std::vector<JsonMember>* members_;
  JsonEvents* ev_;
  std::string_view key_;
  size_t valueStart_ = 0;
  bool inMember_ = false;
  enum { kValue, kAfterValue, kKey } state_ = kValue;
  bool rootNull_ = false;
  bool unpaired_ = false;
  std::optional<JsonCheck> done_;
};

JsonScan::JsonScan(std::string_view text, JsonEvents* events) : s_(std::make_unique<Scanner>(text, nullptr, events)) {}
JsonScan::~JsonScan() = default;
std::optional<JsonCheck> JsonScan::step(size_t bytes) { return s_->step(bytes); }
size_t JsonScan::at() const { return s_->at(); }
bool JsonScan::unpairedSurrogate() const { return s_->unpaired(); }

JsonCheck checkJson(std::string_view text) { return JsonScan::Scanner(text).run(); }

bool jsonObjectMembers(std::string_view text, std::vector<JsonMember>& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size() && isWs(text[i])) ++i;
  if (i == text.size() || text[i] != '{') return false;
  if (JsonScan::Scanner(text, &out).run() == JsonCheck::Value) return true;
  // Members are pushed as the scan goes, so those found before an error are dropped again.
  out.clear();
  return false;
}

}  // namespace tivra
