// Reading large JSON files without copying their texts: the parsed tree's strings (keys and
// values) are views of the raw, still escaped, literal text inside the caller's buffer.
// The tree is meant to be turned into compact records at once and dropped.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace tivra::rawjson {

using Value = rapidjson::Value;

// Parses buffer into doc; false on malformed JSON. The buffer must outlive doc and the views.
bool parse(std::string_view buffer, rapidjson::Document& doc);

// The text a raw literal stands for ("a\\nb" -> "a", newline, "b").
std::string unescape(std::string_view raw);

// The raw literal view of a string value; nullopt for anything else.
std::optional<std::string_view> raw(const Value* v);
const Value* member(const Value& object, const char* key);

// Decoded texts as views: a literal without escapes is its own text; others are decoded once and
// kept here. Keep the arena (at a stable address) as long as the views.
class Arena {
 public:
  std::string_view text(std::string_view raw);
  std::optional<std::string_view> str(const Value* v);  // strings only
  std::string_view strOr(const Value& object, const char* key) { return str(member(object, key)).value_or(""); }
  std::optional<std::string_view> strField(const Value& object, const char* key) { return str(member(object, key)); }

 private:
  std::deque<std::string> decoded_;
};

}  // namespace tivra::rawjson
