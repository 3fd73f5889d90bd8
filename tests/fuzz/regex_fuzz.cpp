// Fuzz target: the regular-expression wrapper with JavaScript-style patterns. The input is a
// pattern, a line break, flags, a line break and the subject; every call of the wrapper runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/text/regex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t a = in.find('\n');
  std::string_view pattern = in.substr(0, a), flags, subject;
  if (a != std::string_view::npos) {
    size_t b = in.find('\n', a + 1);
    flags = in.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
    if (b != std::string_view::npos) subject = in.substr(b + 1);
  }
  auto re = tivra::JsRegex::compile(pattern, flags.substr(0, 8));
  if (!re) return 0;
  (void)re->test(subject);
  (void)re->exec(subject);
  std::u16string u;
  for (unsigned char c : subject) u.push_back(c < 0x80 ? c : static_cast<char16_t>(0xAC00 + c));
  (void)re->matchAll(u);
  (void)re->replace(u, u"[$1$&$<n>$$]");
  (void)re->split(u);
  return 0;
}
