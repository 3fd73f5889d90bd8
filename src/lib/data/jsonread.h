// How every JSON text is read: RapidJSON's reader, iterative (nesting never uses the call stack),
// with numbers read as JavaScript's JSON.parse reads them ("0e43" is 0, "1e400" is Infinity)
// instead of by RapidJSON's own conversion.
#pragma once
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include "lib/text/jsnum.h"

namespace tivra::json {

// The reader hands each number over as its text (RawNumber); sendNumber converts it.
inline constexpr unsigned kReadFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;

// Hands the number written as text to the handler: an integer that fits 32 or 64 bits as such (as
// the reader itself would), anything else as the double JavaScript reads (-0 stays -0).
template <class Handler>
bool sendNumber(Handler& h, std::string_view text) {
  if (text.find_first_of(".eE") == std::string_view::npos && text != "-0") {
    // one to nine digits fit 32 bits as they are (and spare the 64-bit conversion in WebAssembly)
    bool minus = text.front() == '-';
    size_t digits = text.size() - minus;
    unsigned u = 0;
    for (size_t i = minus; digits && digits <= 9 && i < text.size(); ++i) {
      unsigned d = static_cast<unsigned>(text[i] - '0');
      if (d > 9) digits = 0;
      u = u * 10 + d;
    }
    if (digits && digits <= 9) return minus ? h.Int(-static_cast<int>(u)) : h.Uint(u);
    const char* end = text.data() + text.size();
    if (text.front() == '-') {
      int64_t i = 0;
      if (std::from_chars(text.data(), end, i).ec == std::errc{})
        return i >= INT32_MIN ? h.Int(static_cast<int>(i)) : h.Int64(i);
    } else {
      uint64_t u = 0;
      if (std::from_chars(text.data(), end, u).ec == std::errc{})
        return u <= UINT32_MAX ? h.Uint(static_cast<unsigned>(u)) : h.Uint64(u);
    }
  }
  return h.Double(jsNumber(text));
}

// The events of a parse put into a document, numbers through sendNumber; lists and records nested
// deeper than maxDepth stop the parse (tooDeep).
struct DocumentEvents {
  rapidjson::Document& doc;
  size_t maxDepth = SIZE_MAX;
  size_t depth = 0;
  bool tooDeep = false;
  bool Null() { return doc.Null(); }
  bool Bool(bool b) { return doc.Bool(b); }
  bool Int(int i) { return doc.Int(i); }
  bool Uint(unsigned i) { return doc.Uint(i); }
  bool Int64(int64_t i) { return doc.Int64(i); }
  bool Uint64(uint64_t i) { return doc.Uint64(i); }
  bool Double(double d) { return doc.Double(d); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return sendNumber(*this, std::string_view(s, n)); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
  bool StartObject() { return open() && doc.StartObject(); }
  bool EndObject(rapidjson::SizeType n) { return --depth, doc.EndObject(n); }
  bool StartArray() { return open() && doc.StartArray(); }
  bool EndArray(rapidjson::SizeType n) { return --depth, doc.EndArray(n); }
  bool open() {
    tooDeep = ++depth > maxDepth;
    return !tooDeep;
  }
};

// The text of a failed reading: the reader's message and its offset ("Invalid value. at offset 3").
std::string parseErrorText(const rapidjson::ParseResult& r);

// Rewrites, in place, each number of the JSON text that the reader refuses as too big for a double
// (an exponent of three or more digits, or an integer part of 300 digits) as a text of the same value
// that it accepts, padded with spaces to the same length, so that every other offset stays. False
// when there was nothing to rewrite.
bool tameNumbers(std::string& text);

// Runs parse(text) (a function from the text to read to a rapidjson::ParseResult); when the reader
// refused a number as too big, runs it once more over the tamed copy, which must then outlive
// whatever the parse kept of it.
template <class Parse>
rapidjson::ParseResult readJson(std::string_view text, std::string& tamed, Parse&& parse) {
  rapidjson::ParseResult r = parse(text);
  if (r.Code() != rapidjson::kParseErrorNumberTooBig) return r;
  tamed.assign(text);
  if (!tameNumbers(tamed)) return r;
  return parse(std::string_view(tamed));
}

}  // namespace tivra::json
