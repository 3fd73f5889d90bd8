// A small JSON file writer over RapidJSON for the generator: keys with typed values, whole numbers
// written without a decimal part, and the finished text saved to a file.
#pragma once
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace tivra::gen {

class Out {
 public:
  rapidjson::StringBuffer buf;
  rapidjson::Writer<rapidjson::StringBuffer> w{buf};

  void str(const std::string& s) { w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size())); }
  void num(double x) {
    if (std::floor(x) == x && std::fabs(x) < 1e15) w.Int64(static_cast<long long>(x));
    else w.Double(x);
  }
  void key(const char* k) { w.Key(k); }
  void kv(const char* k, const std::string& s) { key(k), str(s); }
  void kv(const char* k, const char* s) { key(k), str(s); }
  void kv(const char* k, double x) { key(k), num(x); }
  void kv(const char* k, int x) { key(k), w.Int(x); }
  void kvBool(const char* k, bool b) { key(k), w.Bool(b); }
  void kvNull(const char* k) { key(k), w.Null(); }
  void kvRange(const char* k, double lo, double hi) {
    key(k);
    if (lo == hi) return num(lo);
    w.StartArray(), num(lo), num(hi), w.EndArray();
  }
  void kvList(const char* k, const std::vector<std::string>& v) {
    key(k), w.StartArray();
    for (auto& s : v) str(s);
    w.EndArray();
  }
  std::string text() const { return std::string(buf.GetString(), buf.GetSize()); }
  // Writes the text to path; returns its size in bytes.
  size_t save(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    size_t n = std::fwrite(buf.GetString(), 1, buf.GetSize(), f);
    std::fclose(f);
    if (n != buf.GetSize()) throw std::runtime_error("short write " + path);
    return n;
  }
};

}  // namespace tivra::gen
