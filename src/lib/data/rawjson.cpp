// Parsing with strings left in place: a SAX pass over a position-tracking stream hands the document
// builder a view of each literal's raw text instead of a decoded copy.
#include "lib/data/rawjson.h"

#include <rapidjson/reader.h>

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

// Forwards every event to the document, replacing decoded strings by views of their raw literal.
struct RawStrings {
  rapidjson::Document& doc;
  const SpanStream& in;
  bool Null() { return doc.Null(); }
  bool Bool(bool b) { return doc.Bool(b); }
  bool Int(int i) { return doc.Int(i); }
  bool Uint(unsigned i) { return doc.Uint(i); }
  bool Int64(int64_t i) { return doc.Int64(i); }
  bool Uint64(uint64_t i) { return doc.Uint64(i); }
  bool Double(double d) { return doc.Double(d); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
  bool StartObject() { return doc.StartObject(); }
  bool EndObject(rapidjson::SizeType n) { return doc.EndObject(n); }
  bool StartArray() { return doc.StartArray(); }
  bool EndArray(rapidjson::SizeType n) { return doc.EndArray(n); }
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
    return doc.String(in.head + open + 1, static_cast<rapidjson::SizeType>(close - open - 1), false);
  }
};

}  // namespace

bool parse(std::string_view buffer, rapidjson::Document& doc) {
  SpanStream in{buffer.data(), buffer.data(), buffer.data() + buffer.size()};
  rapidjson::Reader reader;
  bool ok = false;
  auto generate = [&](rapidjson::Document& d) {
    RawStrings handler{d, in};
    ok = !reader.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(in, handler).IsError();
    return ok;
  };
  doc.Populate(generate);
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
  d.Parse(quoted.data(), quoted.size());
  if (d.HasParseError() || !d.IsString()) return std::string(raw);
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
