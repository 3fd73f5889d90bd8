#include "lib/data/data_check.h"

#include <string>

namespace tivra {
namespace {

bool isWs(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Bytes that end a plain run inside a string: the quote, the backslash and control characters.
struct StringStops {
  bool stop[256] = {};
  constexpr StringStops() {
    for (int c = 0; c < 0x20; ++c) stop[c] = true;
    stop[static_cast<unsigned char>('"')] = stop[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr StringStops kStops;

class Scanner {
 public:
  explicit Scanner(std::string_view s, std::vector<JsonMember>* members = nullptr) : s_(s), members_(members) {}

  JsonCheck run() {
    enum { kValue, kAfterValue, kKey } state = kValue;
    bool rootNull = false;
    for (;;) {
      skipWs();
      if (state == kKey) {
        size_t start = i_;
        if (!string()) return JsonCheck::Invalid;
        if (stack_.size() == 1) key_ = s_.substr(start + 1, i_ - start - 2);
        skipWs();
        if (!eat(':')) return JsonCheck::Invalid;
        state = kValue;
        continue;
      }
      if (state == kValue) {
        if (i_ >= s_.size()) return JsonCheck::Invalid;
        if (stack_.size() == 1 && stack_[0] == '{') valueStart_ = i_, inMember_ = true;
        char c = s_[i_];
        if (c == '{' || c == '[') {
          ++i_;
          skipWs();
          if (eat(c == '{' ? '}' : ']')) {
            state = kAfterValue;
            valueDone();
          } else {
            stack_.push_back(c);
            state = c == '{' ? kKey : kValue;
          }
          continue;
        }
        bool ok = c == '"' ? string() : c == 't' ? word("true") : c == 'f' ? word("false") : c == 'n' ? word("null") : number();
        if (!ok) return JsonCheck::Invalid;
        if (stack_.empty() && c == 'n') rootNull = true;
        state = kAfterValue;
        valueDone();
        continue;
      }
      // after a value: the end of the text at the root, else a comma or the closing bracket
      if (stack_.empty()) {
        if (i_ != s_.size()) return JsonCheck::Invalid;
        return rootNull ? JsonCheck::Null : JsonCheck::Value;
      }
      char open = stack_.back();
      if (eat(',')) {
        state = open == '{' ? kKey : kValue;
      } else if (eat(open == '{' ? '}' : ']')) {
        stack_.pop_back();
        valueDone();
      } else {
        return JsonCheck::Invalid;
      }
    }
  }

 private:
  // Notes a finished member value of the root object.
  void valueDone() {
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
  bool digits() {
    size_t start = i_;
    while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    return i_ > start;
  }

  std::string_view s_;
  size_t i_ = 0;
  std::string stack_;  // the open brackets, innermost last
  std::vector<JsonMember>* members_;
  std::string_view key_;
  size_t valueStart_ = 0;
  bool inMember_ = false;
};

}  // namespace

JsonCheck checkJson(std::string_view text) { return Scanner(text).run(); }

bool jsonObjectMembers(std::string_view text, std::vector<JsonMember>& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size() && isWs(text[i])) ++i;
  if (i == text.size() || text[i] != '{') return false;
  if (Scanner(text, &out).run() == JsonCheck::Value) return true;
  out.clear();
  return false;
}

}  // namespace tivra
