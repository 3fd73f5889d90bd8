// Tolerant readers over RapidJSON values, and small JSON writing helpers.
// Absent and null mean the same; a value of the wrong type reads as absent.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

namespace tivra::json {

using Value = rapidjson::Value;

// The member's value when v is an object holding key with a non-null value, else nullptr.
const Value* get(const Value& v, const char* key);
const Value* get(const Value* v, const char* key);

std::optional<std::string> str(const Value* v);  // strings only
std::optional<double> num(const Value* v);       // finite numbers only
std::optional<long long> integer(const Value* v);  // numbers with no fractional part
bool isTrue(const Value* v);                     // exactly true
std::vector<std::string> strList(const Value* v);  // the strings of a list; other items skipped

inline std::optional<std::string> str(const Value& o, const char* k) { return str(get(o, k)); }
inline std::optional<double> num(const Value& o, const char* k) { return num(get(o, k)); }
inline std::optional<long long> integer(const Value& o, const char* k) { return integer(get(o, k)); }
inline bool isTrue(const Value& o, const char* k) { return isTrue(get(o, k)); }
inline std::vector<std::string> strList(const Value& o, const char* k) { return strList(get(o, k)); }
// A string that is present and not empty.
std::optional<std::string> text(const Value& o, const char* k);

// Parses text as JSON.parse does (numbers as JavaScript reads them; see jsonread.h), at any depth
// without recursion; returns false and sets *error on malformed JSON, or on lists and records nested
// deeper than maxDepth.
bool parse(std::string_view text, rapidjson::Document& doc, std::string* error = nullptr, size_t maxDepth = SIZE_MAX);
// The depth allowed to requests and events from outside (the page, the probe, the host's callers):
// they nest a few levels, so anything deeper is refused with an error instead of being carried on.
inline constexpr size_t kRequestDepth = 1000;

// The text without a leading UTF-8 byte-order mark, as the browser's JSON reading drops it.
inline std::string_view withoutBom(std::string_view s) { return s.substr(0, 3) == "\xEF\xBB\xBF" ? s.substr(3) : s; }

// JSON string literal of UTF-8 text, with quotes; invalid UTF-8 is written as U+FFFD.
std::string quote(std::string_view s);
// JSON number text (JavaScript's shortest form; non-finite numbers are null, as JSON.stringify does).
std::string number(double x);
// A value serialised back to compact JSON text as JSON.stringify writes it (numbers that are not
// finite as null); any nesting depth, without recursion.
std::string write(const Value& v);

}  // namespace tivra::json
