#include "lib/data/json.h"

#include <cmath>
#include <cstdio>

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "lib/text/jsnum.h"

namespace tivra::json {

const Value* get(const Value& v, const char* key) {
  if (!v.IsObject()) return nullptr;
  auto it = v.FindMember(key);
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
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<long long> integer(const Value* v) {
  auto d = num(v);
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

bool parse(std::string_view text, rapidjson::Document& doc, std::string* error) {
  // Iterative: deeply nested input cannot exhaust the call stack.
  doc.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError()) {
    if (error)
      *error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
               std::to_string(doc.GetErrorOffset());
    return false;
  }
  return true;
}

std::string quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string number(double x) { return std::isfinite(x) ? jsString(x) : "null"; }

std::string write(const Value& v) {
  rapidjson::StringBuffer sb;
  rapidjson::Writer<rapidjson::StringBuffer> w(sb);
  v.Accept(w);
  return std::string(sb.GetString(), sb.GetSize());
}

}  // namespace tivra::json
