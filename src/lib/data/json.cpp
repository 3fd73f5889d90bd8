/*
 * Reads single values out of a parsed JSON tree, parses text into such a tree and writes a tree
 * back as text. The readers take a pointer that may be null, so the result of get can be passed
 * straight on and a missing member ends as an empty result. Parsing goes through readJson, which
 * may run the reader twice, while write turns strings and doubles into text through quote and
 * number.
 */
#include "lib/data/json.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>

#include "lib/data/jsonread.h"
#include "lib/text/jsnum.h"
#include "lib/text/utf8.h"

namespace tivra::json {

const Value* get(const Value& v, const char* key) {
  if (!v.IsObject()) return nullptr;
  auto it = v.FindMember(key);
  // A repeated key gives its first occurrence, so a null there hides a later value.
  if (it == v.MemberEnd() || it->value.IsNull()) return nullptr;
  return &it->value;
}
const Value* get(const Value* v, const char* key) { return v ? get(*v, key) : nullptr; }

std::optional<std::string> str(const Value* v) {
  if (!v || !v->IsString()) return std::nullopt;
  return std::string(v->GetString(), v->GetStringLength());
}

std::optional<double> num(const Value* v) {
  if (!v || !v->IsNumber()) return std::nullopt;
  double d = v->GetDouble();
  // The parse stores 1e400 as Infinity, so a number in the tree can still be non-finite.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<long long> integer(const Value* v) {
  auto d = num(v);
  // The limit is 2^53 - 1, up to which a double holds each integer exactly; it also keeps the cast
  // in range. 3.0 gives 3, while 3.5 and 1e300 give nothing.
  if (!d || std::floor(*d) != *d || std::fabs(*d) > 9007199254740991.0) return std::nullopt;
  return static_cast<long long>(*d);
}

bool isTrue(const Value* v) { return v && v->IsBool() && v->GetBool(); }

std::vector<std::string> strList(const Value* v) {
  std::vector<std::string> out;
  if (!v || !v->IsArray()) return out;
  for (auto& e : v->GetArray())
    if (e.IsString()) out.emplace_back(e.GetString(), e.GetStringLength());
  return out;
}

std::optional<std::string> text(const Value& o, const char* k) {
  auto s = str(o, k);
  if (!s || s->empty()) return std::nullopt;
  return s;
}

bool parse(std::string_view text, rapidjson::Document& doc, std::string* error, size_t maxDepth) {
  std::string tamed;
  bool tooDeep = false;
  rapidjson::ParseResult result = readJson(text, tamed, [&](std::string_view t) {
    rapidjson::ParseResult r;
    auto generate = [&](rapidjson::Document& d) {
      rapidjson::MemoryStream ms(t.data(), t.size());
      rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(ms);
      DocumentEvents events{d, maxDepth};
      r = rapidjson::Reader().Parse<kReadFlags>(in, events);
      tooDeep = events.tooDeep;
      return !r.IsError();
    };
    doc.Populate(generate);
    return r;
  });
  if (result.IsError()) {
    // After a failed run Populate keeps the document's earlier value, which must not pass for the
    // result.
    doc.SetNull();
    if (error)
      *error = tooDeep ? "nesting deeper than " + std::to_string(maxDepth) + " levels at offset " +
                             std::to_string(result.Offset())
                       : parseErrorText(result);
    return false;
  }
  return true;
}

std::string quote(std::string_view text) {
  std::string repaired;
  std::string_view s = text;
  // s becomes a view into repaired, which is declared outside the branch so that it lasts while
  // the loop reads it.
  if (validUtf8Prefix(text) != text.size()) s = repaired = repairUtf8(text);
  std::string out;
  out.reserve(s.size() + s.size() / 16 + 2);
  out.push_back('"');
  size_t run = 0;  // start of the run of characters copied as they are
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // The plain run goes out before the escape: for a"b the quote at i = 1 appends a, run becomes
    // 2, and b follows after the loop.
    out.append(s, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      }
    }
  }
  out.append(s, run, s.size() - run);
  out.push_back('"');
  return out;
}

std::string number(double x) { return std::isfinite(x) ? jsString(x) : "null"; }

std::string write(const Value& root) {
  // One frame per open list or record, so that nesting never uses the call stack.
  struct Open {
    const Value* v;
    rapidjson::SizeType next;
  };
  std::vector<Open> open;
  std::string out;
  const Value* v = &root;
  for (;;) {
    if (v) {
      if (v->IsArray() || v->IsObject()) {
        out += v->IsArray() ? '[' : '{';
        open.push_back({v, 0});
      } else if (v->IsString()) {
        out += quote(std::string_view(v->GetString(), v->GetStringLength()));
      } else if (v->IsBool()) {
        out += v->GetBool() ? "true" : "false";
      } else if (v->IsInt64()) {
        out += std::to_string(v->GetInt64());
      } else if (v->IsUint64()) {
        out += std::to_string(v->GetUint64());
      } else if (v->IsNumber()) {
        // IsNumber holds for integers too, so they are taken above and keep all their digits
        // instead of passing through a double.
        out += number(v->GetDouble());
      } else {
        out += "null";
      }
      // A null v means go on with the innermost open frame; a child chosen below is written on the
      // next turn.
      v = nullptr;
    }
    if (open.empty()) return out;
    Open& o = open.back();
    bool list = o.v->IsArray();
    rapidjson::SizeType size = list ? o.v->Size() : o.v->MemberCount();
    if (o.next == size) {
      out += list ? ']' : '}';
      open.pop_back();
      continue;
    }
    if (o.next) out += ',';
    if (list) {
      v = &(*o.v)[o.next++];
    } else {
      const auto& m = *(o.v->MemberBegin() + o.next++);
      out += quote(std::string_view(m.name.GetString(), m.name.GetStringLength()));
      out += ':';
      v = &m.value;
    }
  }
}

}  // namespace tivra::json
