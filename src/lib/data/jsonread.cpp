// Numbers the JSON reader refuses, rewritten into equal texts it accepts.
#include "lib/data/jsonread.h"

#include <double-conversion/double-conversion.h>
#include <rapidjson/error/en.h>

namespace tivra::json {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value as the reader accepts it: shortest digits with an exponent ("1.5e-301", "0e0");
// infinities as a number too big for a double that the reader still takes ("9e308").
std::string acceptedText(double v) {
  static const double_conversion::DoubleToStringConverter conv(double_conversion::DoubleToStringConverter::NO_FLAGS,
                                                               "9e308", "0", 'e', 0, 0, 0, 0);
  char buf[64];
  double_conversion::StringBuilder sb(buf, sizeof buf);
  conv.ToShortest(v, &sb);
  return std::string(sb.Finalize());
}

}  // namespace

std::string parseErrorText(const rapidjson::ParseResult& r) {
  return std::string(rapidjson::GetParseError_En(r.Code())) + " at offset " + std::to_string(r.Offset());
}

bool tameNumbers(std::string& text) {
  bool changed = false;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {  // a string: up to its closing quote
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (c != '-' && !isDigit(c)) {
      ++i;
      continue;
    }
    size_t start = i, intDigits = 0, expDigits = 0;
    bool inFrac = false, inExp = false, expLead = true;
    for (; i < text.size(); ++i) {
      char d = text[i];
      if (d == '.') {
        inFrac = true;
      } else if (d == 'e' || d == 'E') {
        inExp = true;
      } else if (isDigit(d)) {
        if (inExp) {
          expLead = expLead && d == '0';  // leading zeros of the exponent do not count
          expDigits += !expLead;
        } else if (!inFrac) {
          ++intDigits;
        }
      } else if (d != '+' && d != '-') {
        break;
      }
    }
    if (expDigits < 3 && intDigits < 300) continue;
    std::string_view number(text.data() + start, i - start);
    std::string accepted = acceptedText(jsNumber(number));
    if (accepted.size() > number.size()) continue;
    text.replace(start, accepted.size(), accepted);
    for (size_t k = start + accepted.size(); k < i; ++k) text[k] = ' ';
    changed = true;
  }
  return changed;
}

}  // namespace tivra::json
