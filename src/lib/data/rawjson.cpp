// Parsing with strings left in place: a SAX pass over a position-tracking stream hands the document
// builder a view of each literal's raw text instead of a decoded copy.
#include "lib/data/rawjson.h"

#include <rapidjson/reader.h>

#include "lib/data/json.h"
#include "lib/data/jsonread.h"

namespace tivra::rawjson {
namespace {

// A plain input stream (no local-copy optimisation), so Tell() is current inside handler calls.
struct SpanStream {
  typedef char Ch;
  const char* head;
  const char* src;
  const char* end;
  Ch Peek() const { return src < end ? *src : '\0'; }
  Ch Take() { return src < end ? *src++ : '\0'; }
  size_t Tell() const { return static_cast<size_t>(src - head); }
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }
};

// Forwards every event to the document, replacing decoded strings by views of their raw literal in
// the caller's buffer (base: the text read has the same offsets, tamed numbers aside).
struct RawStrings : json::DocumentEvents {
  const SpanStream& in;
  const char* base;
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return String(s, n, copy); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) {
    // The stream stands just after the closing quote; the opening quote is the nearest quote
    // before it that is not escaped (an even run of backslashes before it).
    size_t close = in.Tell() - 1;
    if (close >= static_cast<size_t>(in.end - in.head) || in.head[close] != '"') return doc.String(s, n, copy);
    size_t open = close;
    while (open > 0) {
      --open;
      if (in.head[open] != '"') continue;
      size_t slashes = 0;
      while (open > slashes && in.head[open - slashes - 1] == '\\') ++slashes;
      if (slashes % 2 == 0) break;
    }
    return doc.String(base + open + 1, static_cast<rapidjson::SizeType>(close - open - 1), false);
  }
};

}  // namespace

bool parse(std::string_view buffer, rapidjson::Document& doc) {
  std::string tamed;
  bool ok = !json::readJson(buffer, tamed, [&](std::string_view t) {
               rapidjson::ParseResult r;
               auto generate = [&](rapidjson::Document& d) {
                 SpanStream in{t.data(), t.data(), t.data() + t.size()};
                 RawStrings handler{{d}, in, buffer.data()};
                 r = rapidjson::Reader().Parse<json::kReadFlags>(in, handler);
                 return !r.IsError();
               };
               doc.Populate(generate);
               return r;
             }).IsError();
  if (!ok) doc.SetNull();
  return ok;
}

std::string unescape(std::string_view raw) {
  if (raw.find('\\') == std::string_view::npos) return std::string(raw);
  std::string quoted;
  quoted.reserve(raw.size() + 2);
  quoted += '"';
  quoted += raw;
  quoted += '"';
  rapidjson::Document d;
  if (!json::parse(quoted, d) || !d.IsString()) return std::string(raw);
  return std::string(d.GetString(), d.GetStringLength());
}

std::optional<std::string_view> raw(const Value* v) {
  if (!v || !v->IsString()) return std::nullopt;
  return std::string_view(v->GetString(), v->GetStringLength());
}

const Value* member(const Value& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  auto m = object.FindMember(key);
  return m == object.MemberEnd() ? nullptr : &m->value;
}

std::string_view Arena::text(std::string_view r) {
  if (r.find('\\') == std::string_view::npos) return r;
  return decoded_.emplace_back(unescape(r));
}

std::optional<std::string_view> Arena::str(const Value* v) {
  auto r = raw(v);
  if (!r) return std::nullopt;
  return text(*r);
}

}  // namespace tivra::rawjson
