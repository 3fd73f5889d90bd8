// Regular expressions with JavaScript meaning, over PCRE2 with 16-bit code units.
// Patterns are JavaScript-style (flags "gimsuy"); match positions are UTF-16 indexes.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

struct RegexMatch {
  size_t index = 0;  // UTF-16 index of the whole match
  // groups[0] is the whole match; an unmatched group is nullopt.
  std::vector<std::optional<std::u16string>> groups;
  std::vector<std::pair<std::string, int>> names;  // named group -> number
  const std::u16string& str() const { return *groups[0]; }
  std::string u8(size_t i = 0) const;                  // group i as UTF-8, "" when unmatched
  std::optional<std::u16string> named(std::string_view name) const;
};

class JsRegex {
 public:
  // nullopt when the pattern or a flag is invalid; the reason goes to *error.
  static std::optional<JsRegex> compile(std::string_view pattern, std::string_view flags = "",
                                        std::string* error = nullptr);
  // Aborts on an invalid pattern: for patterns written in our own code.
  static JsRegex literal(std::string_view pattern, std::string_view flags = "");

  bool global() const { return global_; }
  bool sticky() const { return sticky_; }

  // RegExp#test from index 0 (no lastIndex state is kept).
  bool test(std::u16string_view s) const;
  bool test(std::string_view utf8) const;
  // RegExp#exec from a UTF-16 start index (sticky patterns match only there).
  std::optional<RegexMatch> exec(std::u16string_view s, size_t start = 0) const;
  std::optional<RegexMatch> exec(std::string_view utf8) const;
  // Every match, as String#matchAll would give for a global copy of the pattern.
  std::vector<RegexMatch> matchAll(std::u16string_view s) const;

  // String#replace: all matches when the pattern is global, else the first; "$1", "$&", "$<n>", "$$", "$`", "$'".
  std::u16string replace(std::u16string_view s, std::u16string_view replacement) const;
  std::string replace(std::string_view s, std::string_view replacement) const;
  std::u16string replace(std::u16string_view s, const std::function<std::u16string(const RegexMatch&)>& fn) const;
  std::string replaceFn(std::string_view s, const std::function<std::string(const RegexMatch&)>& fn) const;
  // String#split with this pattern as separator (captured groups are included, as in JavaScript).
  std::vector<std::u16string> split(std::u16string_view s) const;

 private:
  struct Code;
  std::shared_ptr<Code> code_;
  bool global_ = false, sticky_ = false, unicode_ = false;
};

}  // namespace tivra
